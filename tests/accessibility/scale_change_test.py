#!/usr/bin/env python3
"""The desktop changes its scale while a screen reader reads the program: the
X server states 96 DPI, the desktop states Xft.dpi in the root window's
resources (as `xrdb -merge` writes it) and changes it. Every extent a reader
asks for is then the new one, and a reader's mouse review (the object at a
point) lands on the button that is there.

    scale_change_test.py PROGRAM KEY_FACTS
"""

import subprocess
import sys

from atspi_session import wait_for
import program_fixture
from program_fixture import ProgramTestCase, reader
import quirandel_program as q


class ScaleChange(ProgramTestCase):
    @classmethod
    def start_session_programs(cls):
        cls.state_dpi(96)

    @classmethod
    def state_dpi(cls, dpi):
        subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi: {dpi}\n", text=True, check=True,
                       env=cls.session.env, timeout=30)

    def change_to(self, dpi, title):
        self.state_dpi(dpi)
        width, height = {q.MAIN: (299, 206), q.ABOUT: (388, 389)}[title]
        self.assertTrue(wait_for(lambda: self.client(title)[2:] == (q.scale(width, dpi), q.scale(height, dpi))),
                        f"{title} at {dpi} DPI: {self.client(title)}")
        return self.client(title)

    def assertTextInside(self, label):
        """The first character's box, as a reader's review of the text asks for it."""
        x, y, w, h = reader.extents(label)
        cx, cy, cw, ch = label.queryText().getCharacterExtents(0, 0)
        self.assertTrue(x <= cx and cx + cw <= x + w and y <= cy and cy + ch <= y + h,
                        f"character at {(cx, cy, cw, ch)} outside {(x, y, w, h)}")

    def test_1_the_main_window_at_200_then_125_percent(self):
        for dpi in (192, 120):
            with self.subTest(dpi=dpi):
                client = self.change_to(dpi, q.MAIN)
                self.assertExtents(self.main(), client)
                buttons = self.main_buttons()
                for key, (_, design) in q.MAIN_BUTTONS.items():
                    self.assertExtents(buttons[key], q.on_screen(client, design, dpi))
                    self.assertAtPoint(reader.extents(buttons[key]), buttons[key])
                for pane, design in zip(self.panes(), q.MAIN_PANES):
                    self.assertExtents(pane, q.on_screen(client, design, dpi))
                    self.assertTextInside(pane)
        # A choice pressed where mouse review finds it.
        bc1 = self.main_buttons()["bc1"]
        found = reader.at_point(self.main(), *q.centre(reader.extents(bc1)))
        self.assertTrue(reader.press(found))
        self.assertShowsCouplet(2)
        self.assertTrue(reader.press(self.main_buttons()["start"]))
        self.assertShowsCouplet(1)

    def test_2_the_about_window_shown_as_the_scale_changes(self):
        self.assertTrue(reader.press(self.main_buttons()["help"]))
        about = wait_for(lambda: reader.window(reader.fresh(self.app), q.ABOUT))
        self.assertIsNotNone(about, "\n".join(reader.dump(self.app)))
        self.assertTrue(wait_for(lambda: "active" in reader.states(about)), reader.states(about))
        client = self.change_to(144, q.ABOUT)
        self.assertExtents(about, client)
        label = reader.find(about, reader.ROLE_LABEL)[0]
        self.assertExtents(label, q.on_screen(client, q.ABOUT_PANE, 144))
        self.assertTextInside(label)
        ok = reader.find(about, reader.ROLE_PUSH_BUTTON, "OK")[0]
        self.assertExtents(ok, q.on_screen(client, q.ABOUT_BUTTON[1], 144))
        self.assertAtPoint(reader.extents(ok), ok)
        self.assertTrue(reader.press(ok))
        self.assertTrue(wait_for(lambda: self.x.find_window(q.ABOUT) is None))


if __name__ == "__main__":
    program_fixture.run(sys.argv)
