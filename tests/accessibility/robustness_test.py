#!/usr/bin/env python3
"""The accessible tree is a door into the program for any process of the
session. Raw D-Bus calls that no screen reader should make, but any program
may: children that do not exist, text offsets far outside the text, an
action that does not exist, a point off every window, objects of a window
that has closed, unknown methods and wrong argument types. Each gets an
error or nothing; after each the program is still running, still answers,
and nothing was pressed: the couplet on the panes is the one before.

    robustness_test.py PROGRAM KEY_FACTS [--dpi N]
"""

import sys

import dbus

from atspi_session import wait_for
import program_fixture
from program_fixture import ProgramTestCase
import quirandel_program as q

ACCESSIBLE = "org.a11y.atspi.Accessible"
TEXT = "org.a11y.atspi.Text"
ACTION = "org.a11y.atspi.Action"
COMPONENT = "org.a11y.atspi.Component"
PROPERTIES = "org.freedesktop.DBus.Properties"
ROOT = "/org/a11y/atspi/accessible/root"
NULL = "/org/a11y/atspi/null"
PREFIX = "/org/a11y/atspi/accessible/"
ROLE_LABEL, ROLE_APPLICATION = 29, 75  # AtspiRole
# The program's answer is expected at once; a busy machine is allowed this.
REPLY_BOUND = 10


class Program:
    """The program's objects as a plain D-Bus client sees them."""

    def __init__(self, address, pid):
        self.bus = dbus.bus.BusConnection(address)
        self.name = wait_for(lambda: self._find(pid))
        if not self.name:
            raise AssertionError(f"no application with process id {pid} among the registry's children")

    def _find(self, pid):
        for name, _ in self.call("org.a11y.atspi.Registry", ROOT, ACCESSIBLE, "GetChildren"):
            try:
                if self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID", "s", (name,)) == pid:
                    return str(name)
            except dbus.DBusException:
                pass
        return None

    def call(self, name, path, interface, method, signature="", args=()):
        return self.bus.call_blocking(name, path, interface, method, signature, args, timeout=REPLY_BOUND)

    def ask(self, path, interface, method, signature="", args=()):
        return self.call(self.name, path, interface, method, signature, args)

    def role(self, path):
        return int(self.ask(path, ACCESSIBLE, "GetRole"))

    def object_name(self, path):
        return str(self.ask(path, PROPERTIES, "Get", "ss", (ACCESSIBLE, "Name")))

    def children(self, path):
        return [str(p) for _, p in self.ask(path, ACCESSIBLE, "GetChildren")]

    def find(self, name, path=ROOT):
        """Paths of the objects named name, depth first."""
        found = []
        for child in self.children(path):
            if self.object_name(child) == name:
                found.append(child)
            found.extend(self.find(name, child))
        return found

    def window(self, name):
        """The application's window named name, or None."""
        for child in self.children(ROOT):
            if self.object_name(child) == name:
                return child
        return None

    def press(self, path):
        return self.ask(path, ACTION, "DoAction", "i", (0,))

    def text(self, path):
        return str(self.ask(path, TEXT, "GetText", "ii", (0, -1)))


class Robustness(ProgramTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.program = Program(cls.session.a11y_address, cls.process.pid)
        except BaseException:
            cls.tearDownClass()
            raise

    def paths(self):
        p = self.program
        frame = p.window(q.MAIN)
        panes = [c for c in p.children(frame) if p.role(c) == ROLE_LABEL]
        choices = sorted(p.find(q.CHOOSE, frame), key=lambda c: p.ask(c, COMPONENT, "GetExtents", "u", (0,))[1])
        return {"app": ROOT, "frame": frame, "pane": panes[0], "button": choices[0]}

    def assertUntouched(self, couplet, case):
        self.assertIsNone(self.process.poll(), f"the program ended after {case}")
        p = self.program
        self.assertEqual(p.role(ROOT), ROLE_APPLICATION, f"the application no longer answers after {case}")
        self.assertEqual(tuple(p.text(c) for c in self.pane_paths()), self.key.texts(couplet), f"a press after {case}")
        self.assertEqual(self.x.find_window(q.BOX), None, f"an announcement after {case}")
        self.assertEqual(self.x.find_window(q.ABOUT), None, f"the About window after {case}")

    def run_cases(self, cases, couplet):
        """Each case: an error or an answer, logged; never a hang, a crash or a press."""
        for path, interface, method, signature, args in cases:
            case = f"{interface.split('.')[-1]}.{method}{tuple(args)!r} on {path}"
            with self.subTest(case=case):
                try:
                    answer = self.program.ask(path, interface, method, signature, args)
                    print(f"{case}: {answer!r}", file=sys.stderr)
                except dbus.DBusException as error:
                    self.assertNotEqual(error.get_dbus_name(), "org.freedesktop.DBus.Error.NoReply", case)
                    self.assertNotEqual(error.get_dbus_name(), "org.freedesktop.DBus.Error.Timeout", case)
                    print(f"{case}: {error.get_dbus_name()}", file=sys.stderr)
                self.assertUntouched(couplet, case)
            if self.process.poll() is None:
                self.back_to_couplet_2()

    def back_to_couplet_2(self):
        """After a case that pressed something, the state the next case expects,
        so that each case is judged on its own."""
        p = self.program
        for title in (q.BOX, q.ABOUT):
            if self.x.find_window(title):
                p.press(p.find("OK", p.window(title))[0])
                self.assertTrue(wait_for(lambda: self.x.find_window(title) is None), f"{title} stayed open after its OK")
        if tuple(p.text(c) for c in self.pane_paths()) != self.key.texts(2):
            p.press(p.find(q.RESTART)[0])
            self.assertShowsCouplet(1)
            p.press(self.paths()["button"])
            self.assertShowsCouplet(2)

    def pane_paths(self):
        p = self.program
        frame = p.window(q.MAIN)
        return sorted((c for c in p.children(frame) if p.role(c) == ROLE_LABEL),
                      key=lambda c: p.ask(c, COMPONENT, "GetExtents", "u", (0,))[1])

    def assertNoSuchObject(self, paths, couplet):
        """Each path names nothing: asked or pressed, the program says so."""
        for path in paths:
            for interface, method, signature, args in [(ACCESSIBLE, "GetRole", "", ()), (ACTION, "DoAction", "i", (0,))]:
                with self.subTest(case=f"{method} on {path}"):
                    with self.assertRaises(dbus.DBusException) as raised:
                        self.program.ask(path, interface, method, signature, args)
                    self.assertEqual(raised.exception.get_dbus_name(), "org.freedesktop.DBus.Error.UnknownObject")
                    self.assertIsNone(self.process.poll(), f"the program ended after {method} on {path}")
                    self.assertEqual(tuple(self.program.text(c) for c in self.pane_paths()), self.key.texts(couplet))

    def test_1_questions_out_of_range_and_malformed(self):
        # Couplet 2, so that a press of any button of the main window would show.
        p = self.program
        self.assertTrue(p.press(self.paths()["button"]))
        self.assertShowsCouplet(2)
        o = self.paths()
        cases = []
        for target in ("app", "frame"):
            for index in (-1, 99, 2**31 - 1, -2**31):
                cases.append((o[target], ACCESSIBLE, "GetChildAtIndex", "i", (index,)))
        for start, end in [(-5, 100000), (100000, -5), (-5, -1), (50, 10), (100000, 100001)]:
            cases.append((o["pane"], TEXT, "GetText", "ii", (start, end)))
        for offset in (-5, 100000):
            cases += [(o["pane"], TEXT, "GetCharacterAtOffset", "i", (offset,)),
                      (o["pane"], TEXT, "GetStringAtOffset", "iu", (offset, 2)),
                      (o["pane"], TEXT, "GetTextAtOffset", "iu", (offset, 4)),
                      (o["pane"], TEXT, "GetCharacterExtents", "iu", (offset, 0))]
        cases += [(o["pane"], TEXT, "GetRangeExtents", "iiu", (-5, 100000, 0)),
                  (o["pane"], TEXT, "GetOffsetAtPoint", "iiu", (-10000, -10000, 0)),
                  (o["button"], TEXT, "GetText", "ii", (0, -1))]
        for number in (7, -1, 2**31 - 1):
            cases += [(o["button"], ACTION, "DoAction", "i", (number,)),
                      (o["button"], ACTION, "GetName", "i", (number,)),
                      (o["button"], ACTION, "GetLocalizedName", "i", (number,)),
                      (o["button"], ACTION, "GetDescription", "i", (number,))]
        cases += [(o["pane"], ACTION, "DoAction", "i", (0,)),
                  (o["frame"], ACTION, "DoAction", "i", (0,))]
        for x, y, kind in [(-10000, -10000, 0), (100000, 100000, 0), (-1, -1, 1), (5, 5, 7)]:
            cases += [(o["frame"], COMPONENT, "GetAccessibleAtPoint", "iiu", (x, y, kind)),
                      (o["frame"], COMPONENT, "Contains", "iiu", (x, y, kind))]
        # Points that the window's or the parent's origin moves beyond int.
        for x, y, kind in [(2**31 - 1, 2**31 - 1, 1), (-2**31, 2**31 - 1, 2)]:
            cases += [(o["frame"], COMPONENT, "GetAccessibleAtPoint", "iiu", (x, y, kind)),
                      (o["button"], COMPONENT, "Contains", "iiu", (x, y, kind)),
                      (o["pane"], TEXT, "GetOffsetAtPoint", "iiu", (x, y, kind))]
        cases += [(o["frame"], COMPONENT, "GetExtents", "u", (7,)),
                  # Unknown methods, interfaces, objects and properties.
                  (o["app"], ACCESSIBLE, "Frobnicate", "", ()),
                  (o["button"], "org.a11y.atspi.Nonexistent", "DoAction", "i", (0,)),
                  ("/org/a11y/atspi/accessible/no/such/object", ACCESSIBLE, "GetRole", "", ()),
                  ("/org/a11y/atspi/accessible/99999", ACTION, "DoAction", "i", (0,)),
                  (o["pane"], TEXT, "GetCharacterExtents", "iu", (2**31 - 1, 0)),
                  (o["pane"], TEXT, "GetCharacterExtents", "iu", (-2**31, 0)),
                  (o["app"], "org.a11y.atspi.Application", "GetLocale", "u", (6,)),
                  (o["app"], "org.a11y.atspi.Application", "GetLocale", "u", (2**32 - 1,)),
                  (o["app"], "org.a11y.atspi.Application", "GetLocale", "", ()),
                  (NULL, ACTION, "DoAction", "i", (0,)),
                  (o["app"], PROPERTIES, "Get", "ss", (ACCESSIBLE, "Nonexistent")),
                  (o["app"], PROPERTIES, "Set", "ssv", (ACCESSIBLE, "Name", dbus.String("x"))),
                  # Wrong argument types and counts.
                  (o["frame"], ACCESSIBLE, "GetChildAtIndex", "s", ("0",)),
                  (o["button"], ACTION, "DoAction", "s", ("0",)),
                  (o["button"], ACTION, "DoAction", "", ()),
                  (o["button"], ACTION, "DoAction", "ii", (0, 0)),
                  (o["pane"], TEXT, "GetText", "ss", ("0", "-1")),
                  (o["frame"], COMPONENT, "GetAccessibleAtPoint", "i", (10,)),
                  (o["frame"], COMPONENT, "GetExtents", "s", ("screen",))]
        self.run_cases(cases, 2)
        # The name of the object on screen is unchanged by the Set above.
        self.assertEqual(p.object_name(ROOT), q.APPLICATION)
        # Object numbers beyond what exists and beyond every integer type, and
        # numbers not written canonically (a path holds letters, digits and "_").
        self.assertNoSuchObject([PREFIX + number for number in (
            "f2147483648", "f4294967296", "f18446744073709551616", "f_0", "f0_", "f00", "f01", "f",
            "f0c2147483648", "f0c00", "f0c", "f0x", "b0", "b4294967296", "b1k0")], couplet=2)
        # Each of AT-SPI's locale types: the texts are Italian, the rest is the program's own locale.
        locales = [str(p.ask(ROOT, "org.a11y.atspi.Application", "GetLocale", "u", (t,))) for t in range(6)]
        self.assertEqual(locales[0], "it_IT")
        self.assertEqual(locales[1:], ["C"] * 5)

    def test_2_objects_of_a_window_that_has_closed(self):
        p = self.program
        self.assertTrue(p.press(p.find(q.HELP, p.window(q.MAIN))[0]))
        self.assertTrue(wait_for(lambda: self.x.find_window(q.ABOUT)))
        about = p.window(q.ABOUT)
        label = [c for c in p.children(about) if p.role(c) == ROLE_LABEL][0]
        ok = p.find("OK", about)[0]
        self.assertTrue(p.press(ok))
        self.assertTrue(wait_for(lambda: self.x.find_window(q.ABOUT) is None))
        couplet = 2
        self.assertShowsCouplet(couplet)
        cases = [(about, ACCESSIBLE, "GetChildren", "", ()),
                 (about, ACCESSIBLE, "GetChildAtIndex", "i", (0,)),
                 (about, COMPONENT, "GetExtents", "u", (0,)),
                 (about, COMPONENT, "GetAccessibleAtPoint", "iiu", (400, 300, 0)),
                 (label, TEXT, "GetText", "ii", (-5, 100000)),
                 (label, ACCESSIBLE, "GetState", "", ()),
                 (ok, COMPONENT, "GetExtents", "u", (0,)),
                 (ok, ACTION, "GetName", "i", (0,))]
        self.run_cases(cases, couplet)
        # Its OK button's action, the window hidden: whatever it does, no
        # window opens and nothing of the main window is pressed.
        self.run_cases([(ok, ACTION, "DoAction", "i", (0,))], couplet)

    def test_3_the_main_window_under_the_open_box(self):
        """The box is modal: the mouse cannot press the main window's buttons
        while it is open, and neither can their actions."""
        p = self.program
        self.assertShowsCouplet(2)
        for couplet in (3, 4):
            self.assertTrue(p.press(self.paths()["button"]))
            self.assertShowsCouplet(couplet)
        p.press(self.paths()["button"])
        self.assertTrue(wait_for(lambda: self.x.find_window(q.BOX)))
        frame = p.window(q.MAIN)
        buttons = [c for c in p.children(frame) if p.object_name(c) in (q.CHOOSE, q.RESTART, q.QUIT, q.HELP)]
        self.assertEqual(len(buttons), 5)
        for button in buttons:
            case = f"DoAction(0) on {p.object_name(button)!r} ({button}) under the box"
            with self.subTest(case=case):
                try:
                    print(f"{case}: {p.press(button)!r}", file=sys.stderr)
                except dbus.DBusException as error:
                    print(f"{case}: {error.get_dbus_name()}", file=sys.stderr)
                self.assertIsNone(self.process.poll(), f"the program ended after {case}")
                self.assertTrue(self.x.find_window(q.BOX), f"the box closed after {case}")
                self.assertIsNone(self.x.find_window(q.ABOUT), f"the About window opened after {case}")
                self.assertEqual(tuple(p.text(c) for c in self.pane_paths()), self.key.texts(4), case)
        # The box's own objects under numbers that are not theirs.
        serial = p.window(q.BOX).rsplit("/b", 1)[1]
        self.assertNoSuchObject([PREFIX + "b" + number for number in (
            serial + "k2", serial + "k2147483648", serial + "k4294967296", serial + "k01", "0" + serial,
            serial + "0", str(int(serial) + 1), str(int(serial) + 2**32), serial + "t0")], couplet=4)
        self.assertTrue(self.x.find_window(q.BOX), "the box closed")
        if self.process.poll() is None and self.x.find_window(q.BOX):
            p.press(p.find("OK", p.window(q.BOX))[0])
            self.assertTrue(wait_for(lambda: self.x.find_window(q.BOX) is None))
            self.assertShowsCouplet(1)


if __name__ == "__main__":
    program_fixture.run(sys.argv)
