#!/usr/bin/env python3
"""The program with an accessibility bus that does not answer: the registry
stopped (SIGSTOP) before the program starts and again in the middle of a
session, and the bus launcher killed in the middle of a session. The first
frame still appears, a click (real input, XTest) still changes the panes
while the bus is silent, and the quit button ends the program at once with
status 0. How long each of these takes is measured in bench/, not here.

    unresponsive_bus_test.py PROGRAM KEY_FACTS [--dpi N]
"""

import os
import signal
import subprocess
import sys
import unittest

from atspi_session import Session, wait_for
import quirandel_program as q
import x11

PROGRAM = None
DPI = 96


class UnresponsiveBus(unittest.TestCase):
    def setUp(self):
        self.session = Session(dpi=DPI).__enter__()
        self.addCleanup(self.session.stop)
        self.x = x11.Display(self.session.display)
        self.addCleanup(self.x.close)

    def start(self):
        self.process = q.start(self.session, PROGRAM, self.x)
        return self.process

    def client(self):
        return wait_for(lambda: self.x.window_geometry(q.MAIN))

    def pane(self):
        return self.x.pixels(*q.on_screen(self.client(), q.MAIN_PANES[0], DPI))

    def click(self, button):
        self.x.click(*q.centre(q.on_screen(self.client(), q.MAIN_BUTTONS[button][1], DPI)))

    def drawn_pane(self):
        """The first pane once its text is drawn (more colours than its
        background and edge) and two looks in a row see the same pixels: a
        window is mapped before its first frame is drawn."""
        def settled():
            first, second = self.pane(), self.pane()
            if first is None or first != second:
                return None
            colours = {first[i:i + 4] for i in range(0, len(first), 4)}
            return first if len(colours) > 8 else None
        return wait_for(settled)

    def assertClickChangesThePanes(self):
        before = self.drawn_pane()
        self.assertIsNotNone(before)
        self.click("bc1")
        self.assertTrue(wait_for(lambda: self.pane() != before), "the click changed nothing")
        self.click("start")
        self.assertTrue(wait_for(lambda: self.pane() == before), "Vai all'inizio changed nothing")

    def assertQuitsAtOnce(self):
        self.click("close")
        try:
            status = self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end after its quit button")
        stderr = self.process.stderr.read()
        self.assertEqual(status, 0, stderr)
        self.assertEqual(q.sanitizer_report(stderr), [])

    def stop(self, pid):
        os.kill(pid, signal.SIGSTOP)
        self.addCleanup(os.kill, pid, signal.SIGCONT)
        self.assertTrue(wait_for(lambda: _state(pid) == "T"))

    def test_registry_stopped_before_the_program_starts(self):
        self.stop(self.session.registry_pid)
        self.start()
        self.assertClickChangesThePanes()
        self.assertQuitsAtOnce()

    def test_registry_stopped_in_the_middle_of_a_session(self):
        self.start()
        self.assertClickChangesThePanes()
        self.stop(self.session.registry_pid)
        self.assertClickChangesThePanes()
        self.assertQuitsAtOnce()

    def test_bus_launcher_killed_in_the_middle_of_a_session(self):
        self.start()
        self.assertClickChangesThePanes()
        self.session.launcher.kill()
        self.session.launcher.wait()
        # The accessibility bus goes with it; the registry with the bus.
        for pid in self.session.a11y_bus_pids:
            os.kill(pid, signal.SIGKILL)
        self.assertTrue(wait_for(lambda: all(_state(p) in (None, "Z") for p in self.session.a11y_bus_pids)))
        self.assertClickChangesThePanes()
        self.assertQuitsAtOnce()


def _state(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


if __name__ == "__main__":
    PROGRAM = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
