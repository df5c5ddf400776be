#!/usr/bin/env python3
"""What Orca, the screen reader itself, presents of the program without being
asked, read from its debug log (every braille line and every utterance):
at start-up, after a choice (the new couplet), when the announcement opens
(its title, its text and the button with the focus), after it closes
(couplet 1), and when the About window opens (its title and text).

First the same session with Zenity's question box, which GTK exports: the
measure the program is held to, and the proof that Orca runs and reads here.
The checks hold to what every Orca from 43 to 48 writes; where those differ
(the announcement's focused button on the title's braille line or on one of
its own), the program is held to what that Orca shows of Zenity's box.

    orca_test.py PROGRAM KEY_FACTS [--dpi N]
"""

import sys

from atspi_session import wait_for
import program_fixture
from program_fixture import ProgramTestCase, reader
import quirandel_program as q
from orca_session import Orca
import x11


class OrcaPresents(ProgramTestCase):
    start_program = False
    # Whether Orca showed Zenity's title, text and focused button on one braille line.
    measure_on_one_line = None

    @classmethod
    def start_session_programs(cls):
        # Orca first, so that it sees the program arrive, as a user's does.
        cls.orca = Orca(cls.session)

    def presented(self, *texts, kind="SPEECH OUTPUT", seconds=30):
        """Waits until every text is in what Orca presented since the mark, in
        lines of that kind taken together; says what it presented if not."""
        def joined():
            return " ".join(text for k, text in self.orca.since_mark() if k == kind)
        wait_for(lambda: all(t in joined() for t in texts), seconds=seconds)
        missing = [t for t in texts if t not in joined()]
        self.assertEqual(missing, [], f"{kind} since the mark:\n" +
                         "\n".join(f"{k}: {t}" for k, t in self.orca.since_mark()))

    def braille_line_ending(self, text, seconds=30):
        """The first braille line since the mark that ends with text, waited for."""
        return self.orca.wait_for_presented(text, kind="BRAILLE LINE", seconds=seconds,
                                            where=lambda line: line.endswith(text))

    @staticmethod
    def dialog_line(title, text):
        return f"{title} {reader.role_word(reader.ROLE_DIALOG)} {text}"

    @staticmethod
    def focused_button(name):
        return f"{name} {reader.role_word(reader.ROLE_PUSH_BUTTON)}"

    def show(self, what):
        print(f"--- {what}", file=sys.stderr)
        for kind, text in self.orca.since_mark():
            print(f"{kind}: {text}", file=sys.stderr)

    def test_0_zenity_as_the_measure(self):
        self.orca.set_mark()
        zenity = self.session.start(["zenity", "--question", "--title", q.BOX, "--text", "Lithops Zandor localis"])
        app = reader.application(zenity.pid, seconds=60)
        self.assertIsNotNone(app, "Zenity is not on the accessibility bus")
        box = wait_for(lambda: reader.window(reader.fresh(app), q.BOX))
        window = wait_for(lambda: self.x.find_window(q.BOX))
        self.assertTrue(box and window, "Zenity's box is not on the screen and the bus")
        # Zenity 4 (GTK 4) takes the focus as its window maps, before it is on
        # the bus, when Orca 48 cannot yet read what it is told: the focus is
        # taken away and given back, as a person switching windows does.
        self.x.focus(self.x.root)
        self.assertTrue(wait_for(lambda: "active" not in reader.states(reader.fresh(box))), "Zenity kept the focus")
        self.x.focus(window)
        dialog, yes = self.dialog_line(q.BOX, "Lithops Zandor localis"), self.focused_button("Yes")
        focused = self.braille_line_ending(yes, seconds=60)
        self.assertIsNotNone(focused, f"Orca presented {self.orca.since_mark()}")
        self.presented(yes)
        OrcaPresents.measure_on_one_line = dialog in focused
        # Orca 43 shows the box whole on the focused button's line, and says
        # it. Orca 48 shows the button on a line of its own, and the box before
        # it only when it handles the window's activation before the button's
        # focus, of which GTK 4 tells first (the program tells of the window first).
        if self.measure_on_one_line:
            self.presented(dialog, yes)
        self.show("zenity")
        self.x.press_key(x11.XK_ESCAPE)
        self.assertEqual(zenity.wait(timeout=30), 1)

    def test_1_start_up(self):
        self.orca.set_mark()
        self.start_main_program()
        frame = f"{q.MAIN} {reader.role_word(reader.ROLE_FRAME)}"
        self.presented(frame, kind="BRAILLE LINE")
        self.presented(frame)
        # The couplet with it: Orca 43 says it after the frame; Orca 48 shows
        # it on the frame's braille line and says it only when the focus comes
        # from another window of the program.
        couplet = self.key.texts(1)

        def said_or_on_the_frames_line():
            lines = self.orca.since_mark()
            spoken = " ".join(text for kind, text in lines if kind == "SPEECH OUTPUT")
            return all(text in spoken for text in couplet) or any(
                kind == "BRAILLE LINE" and all(text in line for text in (frame, *couplet)) for kind, line in lines)
        self.assertTrue(wait_for(said_or_on_the_frames_line),
                        f"couplet 1 is neither said nor on the frame's braille line: {self.orca.since_mark()}")
        self.show("start-up")

    def test_2_a_choice_presents_the_new_couplet(self):
        self.orca.set_mark()
        self.assertTrue(reader.press(self.main_buttons()["bc1"]))
        self.presented(*self.key.texts(2))
        self.show("choice: couplet 2")

    def test_3_the_announcement_its_title_text_and_focused_button(self):
        for couplet in (3, 4):
            self.assertTrue(reader.press(self.main_buttons()["bc1"]))
            self.assertShowsCouplet(couplet)
        self.orca.set_mark()
        self.assertTrue(reader.press(self.main_buttons()["bc1"]))
        dialog, ok = self.dialog_line(q.BOX, "Lithops Zandor localis"), self.focused_button("OK")
        focused = self.braille_line_ending(ok)
        self.assertIsNotNone(focused, f"no braille line ends with {ok!r}: {self.orca.since_mark()}")
        self.presented(dialog, kind="BRAILLE LINE")
        self.presented(dialog, ok)
        self.show("announcement")
        self.assertIsNotNone(self.measure_on_one_line, "Zenity's box, the measure, was not presented")
        self.assertEqual(dialog in focused, self.measure_on_one_line,
                         f"title, text and focused button are{'' if self.measure_on_one_line else ' not'} on one "
                         f"braille line for Zenity's box; for the program's: {focused!r}")

    def test_4_after_the_box_closes_couplet_1(self):
        self.orca.set_mark()
        self.assertTrue(reader.press(reader.find(self.box(), reader.ROLE_PUSH_BUTTON, "OK")[0]))
        self.presented(*self.key.texts(1))
        self.show("box closed: couplet 1")

    def test_5_the_about_window_its_title_and_text(self):
        self.orca.set_mark()
        self.assertTrue(reader.press(self.main_buttons()["help"]))
        lines = [line for line in self.key.about.split("\n") if line]
        self.presented(q.ABOUT, lines[0][:60], lines[-1])
        self.show("About window")
        about = wait_for(lambda: reader.window(reader.fresh(self.app), q.ABOUT))
        self.assertTrue(reader.press(reader.find(about, reader.ROLE_PUSH_BUTTON, "OK")[0]))


if __name__ == "__main__":
    program_fixture.run(sys.argv)
