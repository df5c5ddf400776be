#!/usr/bin/env python3
"""The key walked by someone who never sees it: through the accessible
tree's actions alone, from couplet 1 to each of the key's results, the
announcement read from the bus and dismissed every way it offers (its OK
action, its Annulla action, and the Escape key when it has the focus), the
About window opened and closed, and the program ended through its quit
button's action.

    key_walk_test.py PROGRAM KEY_FACTS [--dpi N]
"""

import sys

from atspi_session import wait_for
import program_fixture
from program_fixture import ProgramTestCase, reader
import quirandel_program as q
import x11


class KeyWalk(ProgramTestCase):
    def dismiss(self, box, how):
        if how == "Escape":
            self.assertTrue(wait_for(lambda: "active" in reader.states(box)),
                            f"the box has no focus for Escape: {reader.states(box)}")
            self.x.press_key(x11.XK_ESCAPE)
        else:
            button = reader.find(box, reader.ROLE_PUSH_BUTTON, how)
            self.assertEqual(len(button), 1, "\n".join(reader.dump(box)))
            self.assertTrue(reader.press(button[0]))
        self.assertTrue(wait_for(lambda: reader.window(reader.fresh(self.app), q.BOX) is None),
                        f"the box is still there after {how}")

    def test_1_every_result_of_the_key(self):
        walks = self.key.walks()
        self.assertEqual(len(walks), 50)
        self.assertEqual(len({species for _, species in walks}), 36)
        dismissals = ["OK", "Annulla", "Escape"]
        for number, (choices, species) in enumerate(walks):
            how = dismissals[number % len(dismissals)]
            with self.subTest(species=species, path="".join(map(str, choices)), dismissed=how):
                self.assertShowsCouplet(1)
                couplet = 1
                for choice in choices:
                    self.assertTrue(reader.press(self.main_buttons()[f"bc{choice}"]))
                    couplet = self.key.couplets[couplet][choice - 1][1]
                    if isinstance(couplet, int):
                        self.assertShowsCouplet(couplet)
                box = self.box()
                labels = reader.find(box, reader.ROLE_LABEL)
                self.assertEqual([reader.text(label) for label in labels], [f"Lithops Zandor {species}"])
                self.assertEqual([b.name for b in reader.find(box, reader.ROLE_PUSH_BUTTON)], ["OK", "Annulla"])
                self.dismiss(box, how)
                self.assertShowsCouplet(1)

    def test_2_about_window_opens_and_closes_through_actions(self):
        for _ in range(2):
            self.assertTrue(reader.press(self.main_buttons()["help"]))
            about = wait_for(lambda: reader.window(reader.fresh(self.app), q.ABOUT))
            self.assertIsNotNone(about)
            self.assertEqual([reader.text(label) for label in reader.find(about, reader.ROLE_LABEL)], [self.key.about])
            self.assertTrue(reader.press(reader.find(about, reader.ROLE_PUSH_BUTTON, "OK")[0]))
            self.assertTrue(wait_for(lambda: reader.window(reader.fresh(self.app), q.ABOUT) is None))
            self.assertIsNone(self.x.find_window(q.ABOUT))

    def test_3_restart_goes_back_to_couplet_1(self):
        buttons = self.main_buttons()
        self.assertTrue(reader.press(buttons["bc2"]))
        self.assertShowsCouplet(17)
        self.assertTrue(reader.press(buttons["start"]))
        self.assertShowsCouplet(1)

    def test_4_quit_through_its_action_ends_the_program_with_status_0(self):
        self.quit_through_tree()


if __name__ == "__main__":
    program_fixture.run(sys.argv)
