#!/usr/bin/env python3
"""What Orca, the screen reader itself, presents of the program without being
asked, read from its debug log (every braille line and every utterance):
at start-up, after a choice (the new couplet), when the announcement opens
(its title, its text and the button with the focus), after it closes
(couplet 1), and when the About window opens (its title and text).

First the same session with Zenity's question box, which GTK exports: the
measure the program is held to, and the proof that Orca runs and reads here.

    orca_test.py PROGRAM KEY_FACTS [--dpi N]
"""

import sys

from atspi_session import wait_for
import program_fixture
from program_fixture import ProgramTestCase, reader
import quirandel_program as q
from orca_session import Orca
import x11

ZENITY_BAR = "zenity application Lithops Identificato dialog Lithops Zandor localis Yes push button"


class OrcaPresents(ProgramTestCase):
    start_program = False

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

    def show(self, what):
        print(f"--- {what}", file=sys.stderr)
        for kind, text in self.orca.since_mark():
            print(f"{kind}: {text}", file=sys.stderr)

    def test_0_zenity_as_the_measure(self):
        self.orca.set_mark()
        zenity = self.session.start(["zenity", "--question", "--title", q.BOX, "--text", "Lithops Zandor localis"])
        self.assertIsNotNone(self.orca.wait_for_presented(ZENITY_BAR, kind="BRAILLE LINE", seconds=60),
                             f"Orca presented {self.orca.since_mark()}; Zenity's window is "
                             f"{'' if self.x.find_window(q.BOX) else 'not '}on the screen")
        self.presented("Lithops Identificato dialog Lithops Zandor localis", "Yes push button")
        self.show("zenity")
        self.assertIn("Yes push button.", wait_for(lambda: "Yes push button." in self.orca.utterances()
                                                   and self.orca.utterances()) or [])
        self.x.press_key(x11.XK_ESCAPE)
        self.assertEqual(zenity.wait(timeout=30), 1)

    def test_1_start_up(self):
        self.orca.set_mark()
        self.start_main_program()
        self.presented(q.MAIN, kind="BRAILLE LINE")
        self.presented(q.MAIN, *self.key.texts(1))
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
        self.presented(q.BOX, "Lithops Zandor localis", "OK push button", kind="BRAILLE LINE")
        self.presented(q.BOX, "Lithops Zandor localis", "OK")
        self.assertIsNotNone(self.orca.wait_for_presented(q.BOX, "Lithops Zandor localis", "OK push button",
                                                          kind="BRAILLE LINE"),
                             "title, text and focused button are not on one braille line")
        self.show("announcement")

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
        about = wait_for(lambda: reader.window(reader.fresh(self.app), [q.ABOUT]))
        self.assertTrue(reader.press(reader.find(about, reader.ROLE_PUSH_BUTTON, "OK")[0]))


if __name__ == "__main__":
    program_fixture.run(sys.argv)
