#!/usr/bin/env python3
"""The program when the world around it fails, on X11: no display to open,
the display going away under it, and the signals that end a session.

    x11_faults_test.py PROGRAM
"""

import os
import signal
import socket
import subprocess
import sys
import time
import unittest

PROGRAM = None
TITLE = "Quirandel By Pomeletto"


class Xvfb:
    """A private X server, so that it can be killed and looked at alone. It
    never resets: a reset, when the last client leaves (the test's xwininfo),
    drops a client that is still connecting (the program, on a busy machine)."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-noreset", "-nolisten", "tcp"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            self.display = ":" + pipe.readline().strip()

    def windows(self):
        """The titles of the top-level windows that are on the screen."""
        tree = subprocess.run(["xwininfo", "-root", "-children"], env=dict(os.environ, DISPLAY=self.display),
                              capture_output=True, text=True).stdout
        return [line.split('"')[1] for line in tree.splitlines() if line.count('"') >= 2]

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def start(display, **env):
    return subprocess.Popen([PROGRAM], env=dict(os.environ, DISPLAY=display, **env),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def wait_for(condition, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def unused_display():
    """A display that no X server has, nor can take while the socket returned
    is open: its abstract socket is bound here (and refuses connections), as an
    X server binds it to claim the number."""
    for number in range(64, 1024):
        claim = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            claim.bind(f"\0/tmp/.X11-unix/X{number}")
        except OSError:
            claim.close()
            continue
        if os.path.exists(f"/tmp/.X11-unix/X{number}"):  # a server of another network namespace
            claim.close()
            continue
        return claim, f":{number}"
    raise RuntimeError("no display number free")


class NoDisplay(unittest.TestCase):
    def test_one_line_naming_the_display_and_status_one(self):
        claim, display = unused_display()
        self.addCleanup(claim.close)
        cases = [({"DISPLAY": display}, f'"{display}"'), ({}, "DISPLAY is not set")]
        for env, named in cases:
            with self.subTest(display=env.get("DISPLAY", "unset")):
                environment = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
                result = subprocess.run([PROGRAM], env=dict(environment, **env), capture_output=True,
                                        text=True, timeout=10)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertIn("cannot open", lines[0])
                self.assertIn(named, lines[0])


class WithItsOwnDisplay(unittest.TestCase):
    def setUp(self):
        self.x = Xvfb()
        self.addCleanup(self.x.stop)

    def started(self):
        program = start(self.x.display)
        self.addCleanup(lambda: program.poll() is None and program.kill())
        if not wait_for(lambda: TITLE in self.x.windows() or program.poll() is not None):
            self.fail("the main window did not show")
        if program.poll() is not None:
            self.fail(f"the program ended with status {program.returncode}: {program.communicate()[1]}")
        return program

    def test_the_display_going_away_ends_it_with_one_line_and_status_one(self):
        program = self.started()
        self.x.stop()
        try:
            _, errors = program.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.fail("the program hangs without its display")
        self.assertEqual(program.returncode, 1, "ended by a signal, not by itself" if program.returncode < 0 else "")
        lines = errors.splitlines()
        self.assertEqual(len(lines), 1, errors)
        self.assertIn(f'lost the connection to the X display "{self.x.display}"', lines[0])

    def test_a_session_signal_ends_it_promptly_and_leaves_no_window(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name):
                program = self.started()
                program.send_signal(number)
                try:
                    program.communicate(timeout=5)
                except subprocess.TimeoutExpired:
                    self.fail(f"still running 5 s after {number.name}")
                # Killed by it, or ended by itself with 128 + its number, as shells count.
                self.assertIn(program.returncode, (-number, 128 + number))
                self.assertTrue(wait_for(lambda: TITLE not in self.x.windows(), 5), "its window stayed")


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
