#!/usr/bin/env python3
"""The Windows program writes no file and no registry key: in a fresh Wine
prefix, a whole session (walk_test: the key walked to a species, the
announcement dismissed, About opened and closed, quit) changes nothing in the
registry (system.reg, user.reg, userdef.reg) or under drive_c beyond what Wine
changes for any program: a bare window opened and closed, run first (Wine's
first-run keys, under its own name) and again (what changes at every run,
such as Wine's own times).

    wine_nothing_written_test.py WALK_TEST_EXE PREFIX
"""

import os
import re
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

WALK_TEST = PREFIX = None
WINE = "/usr/lib/wine/wine64" if os.path.exists("/usr/lib/wine/wine64") else shutil.which("wine64")
SERVER = "/usr/lib/wine/wineserver" if os.path.exists("/usr/lib/wine/wineserver") else shutil.which("wineserver")
HIVES = ("system.reg", "user.reg", "userdef.reg")
VALUE = re.compile(r'^(@|"(?:[^"\\]|\\.)*")=(.*)$', re.S)
# The exes by name, made one, so that what Wine writes for any new exe under
# its name is the same for both.
EXE_NAMES = re.compile(r"(walk_test|bare_window|Quirandel)(\.exe)?", re.I)


def env():
    return dict(os.environ, WINEPREFIX=str(PREFIX), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                WINEARCH="win64")


def settle():
    """Waits until the prefix's wineserver has ended and saved the registry."""
    subprocess.run([SERVER, "-w"], env=env(), timeout=300)


def hive(path):
    """A .reg file as {(key, value name): data}, without Wine's timestamps."""
    items, key, pending = {}, None, ""
    for raw in path.read_text(errors="replace").splitlines():
        line = pending + raw
        if line.endswith("\\") and key is not None and not line.startswith("["):
            pending = line[:-1].strip() if pending else line[:-1]
            continue
        pending = ""
        if line.startswith("["):
            key = line[1:line.rindex("]")]
            items[(key, None)] = ""  # the key itself
        elif key is not None and (value := VALUE.match(line)):
            items[(key, value.group(1))] = value.group(2)
    return items


def snapshot():
    settle()
    state = {}
    for name in HIVES:
        for (key, value), data in hive(PREFIX / name).items():
            state[(name, key, value)] = data
    drive = PREFIX / "drive_c"
    for path in drive.rglob("*"):
        info = path.lstat()
        state[("drive_c", str(path.relative_to(drive)), None)] = (info.st_size, info.st_mtime_ns)
    return state


def diff(before, after):
    """What was added, removed or changed, exe names made one."""
    changed = set()
    for item in before.keys() | after.keys():
        if before.get(item) != after.get(item):
            where, key, value = item
            changed.add((where, EXE_NAMES.sub("EXE", key), value and EXE_NAMES.sub("EXE", value)))
    return changed


def walk(test):
    result = subprocess.run([WINE, WALK_TEST, f"--gtest_filter=Walk.{test}"], env=env(), capture_output=True,
                            text=True, timeout=300)
    return result.returncode, result.stdout[-3000:] + result.stderr[-3000:]


class NothingWrittenUnderWine(unittest.TestCase):
    def test_a_session_writes_nothing_beyond_what_wine_writes(self):
        subprocess.run([SERVER, "-k"], env=env(), stderr=subprocess.DEVNULL)
        shutil.rmtree(PREFIX, ignore_errors=True)
        self.addCleanup(subprocess.run, [SERVER, "-k"], env=env(), stderr=subprocess.DEVNULL)
        subprocess.run([WINE, "wineboot", "-i"], env=env(), capture_output=True, timeout=600, check=True)
        states = [snapshot()]
        for test in ("BareWindowOpenedAndClosed", "BareWindowOpenedAndClosed", "KeyToSpeciesAboutAndQuit"):
            status, output = walk(test)
            self.assertEqual(status, 0, f"{test}:\n{output}")
            states.append(snapshot())
        # A new exe's first run, and what changes at every run.
        wines_own = diff(states[0], states[1]) | diff(states[1], states[2])
        added = sorted(diff(states[2], states[3]) - wines_own, key=str)
        self.assertEqual(added, [])
        # The watcher sees writes: Wine's own at a first run are there.
        self.assertTrue(diff(states[0], states[1]))

if __name__ == "__main__":
    WALK_TEST, PREFIX = os.path.realpath(sys.argv[1]), Path(os.path.realpath(sys.argv[2]))
    unittest.main(argv=sys.argv[:1], verbosity=2)
