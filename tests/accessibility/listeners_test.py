#!/usr/bin/env python3
"""Events only for listeners: with the accessibility bus up and no screen
reader, the program sends no event at all as the key is walked, counted by
dbus-monitor on the accessibility bus; once a client registers with the
desktop's registry for one kind of event, it gets that kind and no other,
and nothing again once it deregisters.

    listeners_test.py PROGRAM KEY_FACTS
"""

import os
import select
import subprocess
import sys
import time

import dbus
import dbus.lowlevel

from atspi_session import PATIENCE, wait_for
import program_fixture
from program_fixture import ProgramTestCase
import quirandel_program as q
from robustness_test import COMPONENT, ROLE_LABEL

REGISTRY = "org.a11y.atspi.Registry"
REGISTRY_PATH = "/org/a11y/atspi/registry"
# The test's own signal, by which it knows the monitor has read all before it.
MARK_PATH = "/org/example/quirandel/test"
MARK_INTERFACE = "org.example.quirandel.Test"


class Listeners(ProgramTestCase):
    plain = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.monitor = subprocess.Popen(
                ["dbus-monitor", "--address", cls.session.a11y_address, f"type='signal',sender='{cls.program.name}'",
                 f"type='signal',interface='{MARK_INTERFACE}'"],
                stdout=subprocess.PIPE, bufsize=0)
            cls.monitor_lines = []
            cls.monitor_rest = b""
            cls.marks = 0
            # The monitor watches once it shows a mark of ours.
            if not wait_for(lambda: cls.mark(seconds=0.5)):
                raise AssertionError("dbus-monitor shows nothing of the bus")
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if getattr(cls, "monitor", None):
            cls.monitor.kill()
            cls.monitor.wait()
        if cls.process is not None and cls.process.poll() is None:
            p = cls.program
            p.press(p.find(q.QUIT)[0])
            cls.process.wait(timeout=30)
        cls.x.close()
        cls.session.stop()

    @classmethod
    def mark(cls, seconds=PATIENCE):
        """Sends a signal of the test's own and reads the monitor until it shows
        it: all that reached the bus before it has been read too."""
        cls.marks += 1
        signal = dbus.lowlevel.SignalMessage(MARK_PATH, MARK_INTERFACE, "Mark")
        signal.append(dbus.UInt32(cls.marks))
        cls.program.bus.send_message(signal)
        cls.program.bus.flush()
        wanted = f"uint32 {cls.marks}"
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            # Read as it comes, unbuffered: a buffered reader may hold lines
            # that select() no longer reports.
            ready, _, _ = select.select([cls.monitor.stdout], [], [], 0.1)
            if not ready:
                continue
            *read, cls.monitor_rest = (cls.monitor_rest + os.read(cls.monitor.stdout.fileno(), 65536)).split(b"\n")
            lines = [line.decode(errors="replace") for line in read]
            cls.monitor_lines += lines
            if any(line.strip() == wanted for line in lines):
                return True
        return False

    def events(self):
        """The program's event signals on the bus so far: (interface, member)."""
        # A round trip to the program: what it sent before its answer is on
        # the bus before the answer, and so before the mark that follows it.
        self.program.role(self.program.window(q.MAIN))
        self.assertTrue(self.mark(), "the monitor did not show the test's mark")
        found = []
        for line in self.monitor_lines:
            if line.startswith("signal ") and "interface=org.a11y.atspi.Event." in line:
                interface = line.split("interface=")[1].split(";")[0]
                member = line.split("member=")[1].split()[0]
                found.append((interface, member))
        return found

    def walk(self):
        """1 -> 2 -> 3 -> 4 -> the box, OK, then the About window opened and closed."""
        p = self.program
        for couplet in (2, 3, 4):
            self.assertTrue(p.press(p.find(q.CHOOSE)[0]))
            self.assertTrue(wait_for(lambda: p.text(sorted(
                (c for c in p.children(p.window(q.MAIN)) if p.role(c) == ROLE_LABEL),
                key=lambda c: p.ask(c, COMPONENT, "GetExtents", "u", (0,))[1])[0])
                == self.key.texts(couplet)[0]))
        p.press(p.find(q.CHOOSE)[0])
        self.assertTrue(wait_for(lambda: self.x.find_window(q.BOX)))
        p.press(p.find("OK", p.window(q.BOX))[0])
        self.assertTrue(wait_for(lambda: self.x.find_window(q.BOX) is None))
        p.press(p.find(q.HELP, p.window(q.MAIN))[0])
        self.assertTrue(wait_for(lambda: self.x.find_window(q.ABOUT)))
        p.press(p.find("OK", p.window(q.ABOUT))[0])
        self.assertTrue(wait_for(lambda: self.x.find_window(q.ABOUT) is None))

    def registry(self):
        return self.program.bus.get_object(REGISTRY, REGISTRY_PATH)

    def test_1_no_listener_no_event(self):
        self.walk()
        events = self.events()
        print(f"event signals with no listener: {len(events)}", file=sys.stderr)
        self.assertEqual(events, [])

    def open_and_close_about(self):
        p = self.program
        p.press(p.find(q.HELP, p.window(q.MAIN))[0])
        self.assertTrue(wait_for(lambda: self.x.find_window(q.ABOUT)))
        p.press(p.find("OK", p.window(q.ABOUT))[0])
        self.assertTrue(wait_for(lambda: self.x.find_window(q.ABOUT) is None))

    def test_2_a_listener_gets_what_it_asked_for_and_only_that(self):
        registry = self.registry()
        registry.RegisterEvent("object:children-changed", dbus.Array([], signature="s"), "",
                               dbus_interface="org.a11y.atspi.Registry")
        try:
            # The registry tells the program in its own time: the About
            # window opened and closed until the program has been told.
            self.assertTrue(wait_for(lambda: self.open_and_close_about() or self.events()),
                            "no event after a listener registered")
            self.walk()
            events = self.events()
            print(f"event signals for one listener of children-changed: {len(events)}", file=sys.stderr)
            self.assertEqual(set(events), {("org.a11y.atspi.Event.Object", "ChildrenChanged")})
        finally:
            registry.DeregisterEvent("object:children-changed", dbus_interface="org.a11y.atspi.Registry")
        # Deregistered: once the program has been told (an About window that
        # comes and goes unheard), a whole walk is unheard too.
        def unheard():
            count = len(self.events())
            self.open_and_close_about()
            return len(self.events()) == count
        self.assertTrue(wait_for(unheard), "events went on after the listener went")
        settled = len(self.events())
        self.walk()
        self.assertEqual(len(self.events()), settled, "events after the listener went")

    def test_3_a_listener_named_to_the_program_alone_is_not_taken(self):
        """The registry's news of a listener is said to everyone, and reaches
        the program through its match rule on the registry's name; the same
        signal addressed to the program alone may come from any process, which
        could grow its list of listeners without end: it is not taken, and a
        walk stays unheard."""
        settled = len(self.events())
        for event in ("object:", "window:", ""):
            signal = dbus.lowlevel.SignalMessage(REGISTRY_PATH, REGISTRY, "EventListenerRegistered")
            signal.set_destination(self.program.name)
            signal.append(dbus.String(":1.99"), dbus.String(event))
            self.program.bus.send_message(signal)
        self.walk()
        self.assertEqual(len(self.events()), settled, "events for a listener that another process named")


if __name__ == "__main__":
    program_fixture.run(sys.argv)
