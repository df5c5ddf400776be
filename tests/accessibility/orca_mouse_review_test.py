#!/usr/bin/env python3
"""What Orca says of the object under the pointer (its mouse review, on
under openbox, whose stacking of the windows Orca follows), read from its
debug log: each choice button with the statement beside it, which labels
it, so that the two buttons of one hint are told apart, as the couplet on
the screen states it; the buttons below by their hints alone.

    orca_mouse_review_test.py PROGRAM KEY_FACTS [--dpi N]
"""

import subprocess
import sys

from atspi_session import wait_for
import program_fixture
from program_fixture import ProgramTestCase, reader
import quirandel_program as q
from orca_session import Orca
import x11


class OrcaMouseReview(ProgramTestCase):
    start_program = False

    @classmethod
    def start_session_programs(cls):
        cls.session.start_window_manager()
        cls.orca = Orca(cls.session, settings={"enableMouseReview": True})

    def stacked_by_the_manager(self):
        """Whether openbox lists the main window among the windows it stacks,
        where Orca's mouse review looks for the window under the pointer."""
        window = self.x.find_window(q.MAIN)
        out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], env=self.session.env,
                             capture_output=True, text=True).stdout
        stacked = [int(w.strip(","), 16) for w in out.split("#")[-1].split() if w.startswith("0x")]
        return window is not None and window in stacked

    def said_on_reaching(self, button):
        """What Orca says as the pointer comes to rest on the button: the
        utterance that ends with the button's role, waited for."""
        client = self.client(q.MAIN)
        self.orca.set_mark()
        self.x.move_pointer(*q.centre(q.on_screen(client, q.MAIN_BUTTONS[button][1], self.dpi)))
        role = reader.role_word(reader.ROLE_PUSH_BUTTON)
        said = self.orca.wait_for_presented(kind="SPEECH OUTPUT", where=lambda line: line.endswith(f" {role}."))
        print(f"--- the pointer on {button}", file=sys.stderr)
        for kind, text in self.orca.since_mark():
            print(f"{kind}: {text}", file=sys.stderr)
        self.assertIsNotNone(said, f"Orca said nothing of {button}: {self.orca.since_mark()}")
        return said

    def expected(self, name, statement=None):
        role = reader.role_word(reader.ROLE_PUSH_BUTTON)
        return f"{statement} {name} {role}." if statement else f"{name} {role}."

    def test_1_each_choice_with_its_statement_the_others_by_their_hints(self):
        self.x.move_pointer(0, self.session.height - 1)
        self.orca.set_mark()
        self.start_main_program()
        self.assertIsNotNone(self.orca.wait_for_presented(f"{q.MAIN} {reader.role_word(reader.ROLE_FRAME)}"),
                             f"Orca did not present the main window: {self.orca.since_mark()}")
        self.assertTrue(wait_for(self.stacked_by_the_manager), "openbox does not stack the main window")
        # A choice first, so that Orca reads each label as the couplet shown
        # has it, not as it kept it from the start: Orca 48 keeps what it
        # has read of a label for up to a minute (GTK's labelled buttons too).
        self.assertTrue(reader.press(self.main_buttons()["bc2"]))
        self.assertShowsCouplet(17)
        text1, text2 = self.key.texts(17)
        for button, expected in [("bc1", self.expected(q.CHOOSE, text1)), ("bc2", self.expected(q.CHOOSE, text2)),
                                 ("start", self.expected(q.RESTART)), ("close", self.expected(q.QUIT)),
                                 ("help", self.expected(q.HELP))]:
            with self.subTest(button=button):
                self.assertEqual(self.said_on_reaching(button), expected)


if __name__ == "__main__":
    program_fixture.run(sys.argv)
