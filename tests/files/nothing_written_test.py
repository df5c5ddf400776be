#!/usr/bin/env python3
"""The program keeps no settings, so it writes nothing: run through a whole
session (walk_test: the key walked to a species, the announcement dismissed,
About opened and closed, quit) under strace, as root and as a user, each with
a fresh, empty home: no path it creates, opens for writing, renames,
removes or changes; its home, temporary folder and working folder stay empty.

    nothing_written_test.py PROGRAM WALK_TEST
"""

import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

PROGRAM = WALK_TEST = None

# System calls that change the file system by path, or may (opened for
# writing); an attempt counts even where it fails: as a user, the program
# must not even try where only root could write.
CHANGING = {"creat", "mkdir", "mkdirat", "mknod", "mknodat", "rename", "renameat", "renameat2", "link",
            "linkat", "symlink", "symlinkat", "unlink", "unlinkat", "rmdir", "truncate", "chmod",
            "fchmodat", "chown", "lchown", "fchownat", "utime", "utimes", "utimensat", "futimesat",
            "setxattr", "lsetxattr", "removexattr", "lremovexattr"}
WRITE_FLAGS = re.compile(r"\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND|TMPFILE)\b")
CALL = re.compile(r"^(\w+)\((.*)\)\s+=\s+(-?\w+)")

# A user that owns nothing on this machine, as setpriv takes it.
NOBODY = pwd.getpwnam("nobody")


def changes(trace_dir, program):
    """The changing calls of the program's processes, from strace -ff's files."""
    traces = {int(f.suffix[1:]): f.read_text(errors="replace").splitlines()
              for f in Path(trace_dir).glob("trace.*")}
    ours = {pid for pid, lines in traces.items()
            if any(l.startswith(f'execve("{program}"') and l.endswith("= 0") for l in lines)}
    # And whatever it starts.
    grown = True
    while grown:
        children = {int(m.group(1)) for pid in ours for l in traces[pid]
                    for m in [re.search(r"^(?:clone3?|fork|vfork)\(.*\)\s+=\s+(\d+)", l)] if m}
        grown = not children <= ours
        ours |= children
    found = []
    for pid in sorted(ours):
        for line in traces[pid]:
            call = CALL.match(line)
            if not call:
                continue
            name, args = call.group(1), call.group(2)
            if name in CHANGING or (name in ("open", "openat", "openat2") and WRITE_FLAGS.search(args)):
                found.append(f"{pid}: {line}")
    return ours, found


class NothingWritten(unittest.TestCase):
    def session(self, user):
        """Runs the whole session as user (None: as root) in fresh folders."""
        scratch = Path(tempfile.mkdtemp(prefix="quirandel-files-"))
        self.addCleanup(shutil.rmtree, scratch, ignore_errors=True)
        scratch.chmod(0o755)
        folders = {name: scratch / name for name in ("home", "tmp", "cwd")}
        for folder in folders.values():
            folder.mkdir()
            if user:
                os.chown(folder, user.pw_uid, user.pw_gid)
        traces = scratch / "traces"
        traces.mkdir()
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(HOME=str(folders["home"]), TMPDIR=str(folders["tmp"]))
        drop = (["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups", "--"]
                if user else [])
        result = subprocess.run(
            ["strace", "-f", "-ff", "-qq", "-s", "256", "-e", "trace=%file,%process",
             "-o", str(traces / "trace"), *drop, WALK_TEST],
            cwd=folders["cwd"], env=env, capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr[-3000:])
        pids, found = changes(traces, PROGRAM)
        self.assertTrue(pids, "the program's own trace is missing")
        self.assertEqual(found, [])
        for name, folder in folders.items():
            self.assertEqual(sorted(p.name for p in folder.iterdir()), [], f"{name} is not empty")

    def test_as_root(self):
        if os.geteuid() != 0:
            self.skipTest("not root")
        self.session(None)

    def test_as_a_user(self):
        if os.geteuid() != 0:
            self.session(None)  # as whoever runs the tests
        else:
            self.session(NOBODY)


if __name__ == "__main__":
    PROGRAM, WALK_TEST = (os.path.realpath(p) for p in sys.argv[1:3])
    unittest.main(argv=sys.argv[:1], verbosity=2)
