#!/usr/bin/env python3
"""tools/run before it installs anything: its arguments, who runs it, the display.

  run_test.py

tools/run runs from a tree of its own, whose tools/install-deps only notes that
it was reached, with a PATH of its own: what the script needs before the
install, xdpyinfo or not (a fresh machine has none), and an `id` that says who
runs it. DISPLAY is the test desktop's, a display nothing listens on, or one
that listens in the abstract namespace alone.
"""

import os
import shutil
import socket
import subprocess
import tempfile
import unittest

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
BEFORE_INSTALL = ("sh", "dirname", "grep", "cat", "timeout", "touch")
REACHED = "install-deps was reached"


def listening(number):
    path = f"/tmp/.X11-unix/X{number}"
    with open("/proc/net/unix") as table:
        return os.path.exists(path) or any(line.rstrip().endswith("@" + path) for line in table)


def free_display():
    return next(n for n in range(900, 1000) if not listening(n))


class Run(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        tree = cls.folder.name
        os.makedirs(os.path.join(tree, "tree", "tools"))
        shutil.copy(os.path.join(SOURCE, "tools", "run"), os.path.join(tree, "tree", "tools"))
        cls.write(os.path.join(tree, "tree", "tools", "install-deps"),
                  f'echo "{REACHED}" >&2\nexit 3')
        cls.reached_status = 3
        # Two PATHs, each with an `id` whose answer the case sets.
        cls.paths = {}
        for xdpyinfo in (True, False):
            bin_dir = os.path.join(tree, f"bin-{xdpyinfo}")
            os.mkdir(bin_dir)
            for tool in BEFORE_INSTALL + (("xdpyinfo",) if xdpyinfo else ()):
                os.symlink(shutil.which(tool), os.path.join(bin_dir, tool))
            cls.write(os.path.join(bin_dir, "id"), 'echo "$QUIRANDEL_TEST_UID"')
            cls.paths[xdpyinfo] = bin_dir
        cls.nothing = free_display()
        cls.abstract = socket.socket(socket.AF_UNIX)
        cls.abstract_display = next(n for n in range(cls.nothing + 1, 1000) if not listening(n))
        cls.abstract.bind(f"\0/tmp/.X11-unix/X{cls.abstract_display}")
        cls.abstract.listen()

    @classmethod
    def tearDownClass(cls):
        cls.abstract.close()
        cls.folder.cleanup()

    @staticmethod
    def write(path, body):
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body + "\n")
        os.chmod(path, 0o755)

    def run_script(self, args, display, xdpyinfo=True, uid=1000, sudo_user=None):
        env = {"PATH": self.paths[xdpyinfo], "QUIRANDEL_TEST_UID": str(uid)}
        if display is not None:
            env["DISPLAY"] = display
        if sudo_user is not None:
            env["SUDO_USER"] = sudo_user
        return subprocess.run([os.path.join(self.folder.name, "tree", "tools", "run"), *args],
                              env=env, capture_output=True, text=True, timeout=30)

    def test_help_is_usage_on_stdout_and_nothing_else(self):
        for option in ("--help", "-h"):
            with self.subTest(option):
                done = self.run_script([option], os.environ["DISPLAY"])
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                self.assertTrue(done.stdout.startswith("usage: tools/run\n"), done.stdout)

    def test_an_unknown_argument_is_refused_with_usage(self):
        for argument in ("--display=:0", "quirandel", "--help-me"):
            with self.subTest(argument):
                done = self.run_script([argument], os.environ["DISPLAY"])
                self.assertEqual((done.returncode, done.stdout), (2, ""))
                first, rest = done.stderr.split("\n", 1)
                self.assertEqual(first, f"quirandel: unknown argument: {argument}")
                self.assertTrue(rest.startswith("usage: tools/run\n"), rest)

    def test_who_runs_it_and_where_it_shows_before_anything_is_installed(self):
        here = os.environ["DISPLAY"]
        nothing, abstract = self.nothing, self.abstract_display
        cases = [  # what, DISPLAY, xdpyinfo there, uid, SUDO_USER, the one line it stops with
            ("through sudo", here, True, 0, "alice", "quirandel: run tools/run as alice, without sudo"),
            ("root alone, as on a fresh machine", here, True, 0, None, None),
            ("root through sudo from root", here, True, 0, "root", None),
            ("a user, SUDO_USER left from sudo -u", here, True, 1000, "alice", None),
            ("no display", None, True, 1000, None, "quirandel: no display (DISPLAY is not set)"),
            ("nothing listens, xdpyinfo asks", f":{nothing}", True, 1000, None,
             f"quirandel: cannot open the display ':{nothing}'"),
            ("nothing listens", f":{nothing}", False, 1000, None,
             f"quirandel: cannot open the display ':{nothing}': no X server listens on /tmp/.X11-unix/X{nothing}"),
            ("nothing listens, screen 0", f":{nothing}.0", False, 1000, None,
             f"quirandel: cannot open the display ':{nothing}.0'"),
            ("nothing listens, unix:", f"unix:{nothing}", False, 1000, None,
             f"quirandel: cannot open the display 'unix:{nothing}'"),
            ("the desktop's, its socket", here, False, 1000, None, None),
            ("a server in the abstract namespace alone", f":{abstract}.0", False, 1000, None, None),
            ("another host: tried once installed", f"localhost:{nothing}", False, 1000, None, None),
        ]
        for what, display, xdpyinfo, uid, sudo_user, refusal in cases:
            with self.subTest(what):
                done = self.run_script([], display, xdpyinfo, uid, sudo_user)
                if refusal is None:
                    self.assertEqual((done.returncode, done.stderr), (self.reached_status, REACHED + "\n"))
                else:
                    self.assertEqual(done.returncode, 1)
                    self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
                    self.assertTrue(done.stderr.startswith(refusal), done.stderr)


if __name__ == "__main__":
    unittest.main()
