#!/usr/bin/env python3
"""The program's events as a screen reader's cache takes them in. A listener
registered with the desktop's registry, as a reader registers, keeps a copy
of the tree built from the events alone: each object read once, as it is
announced, and from then on changed only by what the events say (children
added and removed at their indices, texts by their deleted and inserted
runs, names, descriptions and states). Each event is checked against the
copy as it comes, and once the events have caught up the copy must be the
tree that GetChildren, GetText and GetState answer. The session is played
with real input under openbox: a walk down to a species, the announcement
answered, the About window shown and closed, the main window minimised and
restored by the manager, and the quit button.

    event_mirror_test.py PROGRAM KEY_FACTS [--dpi N]
"""

import sys

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

from atspi_session import wait_for
import program_fixture
from program_fixture import ProgramTestCase
import quirandel_program as q
from listeners_test import REGISTRY, REGISTRY_PATH
from robustness_test import ACCESSIBLE, PROPERTIES, ROLE_LABEL, ROOT
import x11
EVENT = "org.a11y.atspi.Event."
# AtspiStateType: the states the program has, by the names its events give them.
STATES = {"active": 1, "enabled": 8, "focusable": 11, "focused": 12, "iconified": 15, "modal": 16,
          "multi-line": 17, "sensitive": 24, "showing": 25, "visible": 30, "read-only": 43}
STATE_NAMES = {number: name for name, number in STATES.items()}


def state_names(words):
    """A GetState answer as names; a state this table lacks by its number."""
    found = set()
    for bit in range(64):
        if words[bit // 32] & (1 << (bit % 32)):
            found.add(STATE_NAMES.get(bit, str(bit)))
    return found


class Mirror:
    """The tree as a reader's cache holds it. The program's first listener
    hears every window as if it had just come, so the copy starts with an
    application that has no children."""

    def __init__(self, program):
        self.program = program
        self.children = {ROOT: []}
        self.texts, self.names, self.descriptions, self.states = {}, {}, {}, {}
        self.faults = []   # events that disagree with the copy as it then stood
        self.events = 0
        self.step = "start"

    # -- what the program says -------------------------------------------------

    def learn(self, path):
        """An object just announced, and all below it, read as a reader reads it."""
        p = self.program
        try:
            self.names[path] = p.object_name(path)
            self.descriptions[path] = str(p.ask(path, PROPERTIES, "Get", "ss", (ACCESSIBLE, "Description")))
            self.states[path] = state_names(p.ask(path, ACCESSIBLE, "GetState"))
            if p.role(path) == ROLE_LABEL:
                self.texts[path] = p.text(path)
            self.children[path] = p.children(path)
        except dbus.DBusException:
            return  # gone already: its removal is on its way
        for child in self.children[path]:
            self.learn(child)

    def fault(self, what):
        self.faults.append(f"{self.step}: {what}")

    def take(self, connection, message):
        if message.get_type() != 4 or not (message.get_interface() or "").startswith(EVENT):
            return
        self.events += 1
        member, path = message.get_member(), message.get_path()
        detail, one, two, value = message.get_args_list()[:4]
        detail = str(detail)
        said = f"{member}:{detail}({one}, {two}, {value!r}) on {path}"
        if member == "ChildrenChanged":
            self.child_changed(path, detail, int(one), str(value[1]), said)
        elif member == "TextChanged":
            self.text_changed(path, detail, int(one), int(two), str(value), said)
        elif member == "PropertyChange" and detail == "accessible-name" and path in self.names:
            self.names[path] = str(value)
        elif member == "PropertyChange" and detail == "accessible-description" and path in self.descriptions:
            self.descriptions[path] = str(value)
        elif member == "StateChanged" and path in self.states:
            (self.states[path].add if one else self.states[path].discard)(detail)

    def child_changed(self, parent, change, index, child, said):
        children = self.children.get(parent)
        if children is None:
            self.fault(f"{said}: of an object no event has announced")
            return
        if change == "add":
            if child in children:
                self.fault(f"{said}: already a child, at {children.index(child)}")
            elif not 0 <= index <= len(children):
                self.fault(f"{said}: index past the {len(children)} children")
            else:
                children.insert(index, child)
                self.learn(child)
        elif change == "remove":
            if not (0 <= index < len(children) and children[index] == child):
                self.fault(f"{said}: the children were {children}")
            if child in children:
                children.remove(child)

    def text_changed(self, path, change, offset, length, text, said):
        was = self.texts.get(path)
        if was is None:
            self.fault(f"{said}: of an object no event has announced")
            return
        if len(text) != length:
            self.fault(f"{said}: {len(text)} characters, not {length}")
        if change == "delete":
            if was[offset:offset + length] != text:
                self.fault(f"{said}: the text there was {was[offset:offset + length]!r}")
            self.texts[path] = was[:offset] + was[offset + len(text):]
        elif change == "insert":
            if not 0 <= offset <= len(was):
                self.fault(f"{said}: offset past the text's {len(was)} characters")
            self.texts[path] = was[:offset] + text + was[offset:]

    # -- what the program answers --------------------------------------------

    def differences(self):
        """Where the copy and the tree as it now answers differ."""
        p, found = self.program, []
        pending = [ROOT]
        while pending:
            path = pending.pop()
            try:
                live = p.children(path)
                if live != self.children.get(path):
                    found.append(f"children of {path}: {self.children.get(path)} heard, {live} answered")
                if path != ROOT:
                    facts = {"name": (self.names, p.object_name(path)),
                             "description": (self.descriptions, str(p.ask(path, PROPERTIES, "Get", "ss",
                                                                           (ACCESSIBLE, "Description")))),
                             "states": (self.states, state_names(p.ask(path, ACCESSIBLE, "GetState")))}
                    if path in self.texts:
                        facts["text"] = (self.texts, p.text(path))
                    for what, (heard, answered) in facts.items():
                        if heard.get(path) != answered:
                            found.append(f"{what} of {path}: {heard.get(path)!r} heard, {answered!r} answered")
            except dbus.DBusException as error:
                found.append(f"{path}: {error.get_dbus_name()}")
                continue
            pending.extend(self.children.get(path, []))
        return found


class EventMirror(ProgramTestCase):
    plain = True
    maxDiff = None

    @classmethod
    def start_session_programs(cls):
        cls.session.start_window_manager()

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.mirror = Mirror(cls.program)
            # The listener's own connection, served by GLib's loop as a reader's is.
            cls.listener = dbus.bus.BusConnection(cls.session.a11y_address, mainloop=DBusGMainLoop())
            cls.listener.add_match_string(f"type='signal',sender='{cls.program.name}'")
            cls.listener.add_message_filter(cls.mirror.take)
            registry = cls.listener.get_object(REGISTRY, REGISTRY_PATH)
            for event in ("object:", "window:"):
                registry.RegisterEvent(event, dbus.Array([], signature="s"), "", dbus_interface=REGISTRY)
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.process is not None and cls.process.poll() is None:
            cls.process.kill()
            cls.process.wait()
        cls.x.close()
        cls.session.stop()

    # -- checking ----------------------------------------------------------------

    def pump(self):
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def assertAgrees(self, step):
        """Every event so far fitted the copy, and the copy, once the events
        have caught up, is the tree."""
        self.mirror.step = step
        disagreements = []

        def caught_up():
            self.pump()
            disagreements[:] = self.mirror.faults + self.mirror.differences()
            return not disagreements
        wait_for(caught_up)
        self.assertEqual(disagreements, [], f"the events and the tree ({step})")
        print(f"{step}: {self.mirror.events} events so far", file=sys.stderr)

    # -- real input ------------------------------------------------------------

    def click_main(self, button):
        client = wait_for(lambda: self.x.window_geometry(q.MAIN))
        self.x.click(*q.centre(q.on_screen(client, q.MAIN_BUTTONS[button][1], self.dpi)))

    def main_active(self):
        """Once the manager has given the main window back the activation."""
        p = self.program
        return wait_for(lambda: "active" in state_names(p.ask(p.window(q.MAIN), ACCESSIBLE, "GetState")))

    def panes_say(self, couplet):
        p = self.program
        panes = [c for c in p.children(p.window(q.MAIN)) if p.role(c) == ROLE_LABEL]
        return wait_for(lambda: tuple(p.text(c) for c in panes) == self.key.texts(couplet))

    def test_a_session_as_a_reader_hears_it(self):
        p = self.program
        self.assertTrue(wait_for(lambda: self.pump() or self.mirror.events), "no event after registering")
        self.assertAgrees("the first listener")

        for couplet in (2, 3, 4):
            self.click_main("bc1")
            self.assertTrue(self.panes_say(couplet), f"couplet {couplet} did not come")
            self.assertAgrees(f"couplet {couplet}")
        self.click_main("bc1")
        self.assertTrue(wait_for(lambda: self.x.find_window(q.BOX)), "no announcement")
        self.assertTrue(wait_for(lambda: p.window(q.BOX)), "no announcement in the tree")
        self.assertAgrees("the announcement open")
        self.x.press_key(x11.XK_RETURN)
        self.assertTrue(wait_for(lambda: self.x.find_window(q.BOX) is None), "the announcement stayed")
        self.assertTrue(self.panes_say(1), "not back at couplet 1")
        self.assertTrue(self.main_active(), "the main window is not active again")
        self.assertAgrees("the announcement answered")

        self.click_main("help")
        about = wait_for(lambda: self.x.window_geometry(q.ABOUT))
        self.assertTrue(about, "no About window")
        self.assertAgrees("the About window shown")
        self.x.click(*q.centre(q.on_screen(about, q.ABOUT_BUTTON[1], self.dpi)))
        self.assertTrue(wait_for(lambda: self.x.find_window(q.ABOUT) is None), "the About window stayed")
        self.assertTrue(self.main_active(), "the main window is not active again")
        self.assertAgrees("the About window closed")

        window = self.x.find_window(q.MAIN)
        placed = self.x.window_geometry(q.MAIN)
        self.x.minimise(window)
        self.assertTrue(wait_for(lambda: self.x.find_window(q.MAIN) is None), "openbox did not minimise it")
        self.assertAgrees("the main window minimised")
        # Minimised, the frame and its objects stay, showing nothing; the frame says it is iconified.
        frame = p.window(q.MAIN)
        self.assertEqual((p.role(frame), state_names(p.ask(frame, ACCESSIBLE, "GetState"))),
                         (23, {"enabled", "iconified", "sensitive"}))
        self.assertEqual(sorted((p.role(c), sorted(state_names(p.ask(c, ACCESSIBLE, "GetState"))))
                                for c in p.children(frame)),
                         [(ROLE_LABEL, ["enabled", "multi-line", "read-only", "sensitive"])] * 2
                         + [(43, ["enabled", "sensitive"])] * 5)
        self.x.restore(window)
        self.assertTrue(wait_for(lambda: self.x.window_geometry(q.MAIN) == placed), "openbox did not restore it")
        self.assertTrue(self.main_active(), "the main window is not active again")
        self.assertAgrees("the main window restored")

        self.click_main("close")
        status = self.process.wait(timeout=30)
        self.pump()
        self.assertEqual(status, 0, self.process.stderr.read())
        self.assertEqual(self.mirror.faults, [], "events that disagree with what came before (quit)")
        print(f"event signals for a listener of every event, the whole session: {self.mirror.events}",
              file=sys.stderr)


if __name__ == "__main__":
    program_fixture.run(sys.argv)
