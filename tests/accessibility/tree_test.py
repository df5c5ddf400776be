#!/usr/bin/env python3
"""The program's accessible tree, read from another process through pyatspi
as a screen reader reads it: roles, names, states, texts and screen
rectangles, checked against the real windows on the X server (at the DPI
given, and after the main window is moved), and the object at a point.

    tree_test.py PROGRAM KEY_FACTS [--dpi N]
"""

import sys

from atspi_session import wait_for
import program_fixture
from program_fixture import ProgramTestCase, reader
import quirandel_program as q

# The state sets the program's objects have, whole.
SHOWN = {"showing", "visible"}
INPUT = {"enabled", "sensitive"}
TEXT = {"multi line", "read only"}


class Tree(ProgramTestCase):
    # -- the tests -------------------------------------------------------------

    def test_1_application_and_main_frame(self):
        self.assertIs(self.app, reader.ROLE_APPLICATION, set())
        self.assertEqual(self.app.name, q.APPLICATION)
        main = self.main()
        self.assertEqual([reader.role(c) for c in reader.children(self.app)], [reader.ROLE_FRAME])
        self.assertIs(main, reader.ROLE_FRAME, SHOWN | INPUT | {"active"})
        self.assertEqual(reader.extents(main), self.client(q.MAIN))

    def test_2_buttons_are_push_buttons_named_by_their_hints_with_one_action(self):
        buttons = self.main_buttons()
        client = self.client(q.MAIN)
        for key, (name, design) in q.MAIN_BUTTONS.items():
            with self.subTest(button=key):
                button = buttons[key]
                self.assertIsNotNone(button, f"no push button named {name!r}")
                self.assertEqual(button.name, name)
                self.assertIs(button, reader.ROLE_PUSH_BUTTON, SHOWN | INPUT)
                self.assertEqual(reader.actions(button), [("click", "Premi")])
                self.assertExtents(button, q.on_screen(client, design, self.dpi))
                self.assertAtPoint(reader.extents(button), button)

    def test_3_panes_are_labels_holding_the_couplet(self):
        panes = self.panes()
        self.assertEqual(len(panes), 2)
        client = self.client(q.MAIN)
        for pane, expected, design in zip(panes, self.key.texts(1), q.MAIN_PANES):
            with self.subTest(pane=expected):
                self.assertEqual(pane.name, expected)
                self.assertEqual(reader.text(pane), expected)
                self.assertEqual(pane.queryText().characterCount, len(expected))
                self.assertIs(pane, reader.ROLE_LABEL, SHOWN | INPUT | TEXT)
                self.assertExtents(pane, q.on_screen(client, design, self.dpi))

    def test_4_a_point_off_every_window_finds_nothing_of_the_main_frame(self):
        x, y, w, h = self.client(q.MAIN)
        for point in [(x - 1, y - 1), (x + w, y + h), (-100, -100), (100000, 100000)]:
            with self.subTest(point=point):
                found = self.main().queryComponent().getAccessibleAtPoint(*point, 0)
                self.assertIsNone(found)

    def test_5_extents_follow_the_main_window_when_it_moves(self):
        window = self.x.find_window(q.MAIN)
        x, y, w, h = self.client(q.MAIN)
        target = (x - 200 if x >= 250 else x + 200, 768 - h - 10)
        self.x.move(window, *target)
        self.assertTrue(wait_for(lambda: self.client(q.MAIN)[:2] == target), self.client(q.MAIN))
        moved = self.client(q.MAIN)
        self.assertExtents(self.main(), moved)
        buttons = self.main_buttons()
        for key, (_, design) in q.MAIN_BUTTONS.items():
            with self.subTest(button=key):
                self.assertExtents(buttons[key], q.on_screen(moved, design, self.dpi))
                self.assertAtPoint(reader.extents(buttons[key]), buttons[key])
        for pane, design in zip(self.panes(), q.MAIN_PANES):
            self.assertExtents(pane, q.on_screen(moved, design, self.dpi))

    def test_6_about_window_through_its_action(self):
        self.assertTrue(reader.press(self.main_buttons()["help"]))
        about = wait_for(lambda: reader.window(reader.fresh(self.app), q.ABOUT))
        self.assertIsNotNone(about, "\n".join(reader.dump(self.app)))
        print("\n".join(reader.dump(about)), file=sys.stderr)
        client = self.client(q.ABOUT)
        self.assertIs(about, reader.ROLE_FRAME, SHOWN | INPUT | {"active"})
        self.assertIs(self.main(), reader.ROLE_FRAME, SHOWN | INPUT)
        self.assertExtents(about, client)
        self.assertEqual([reader.role(c) for c in reader.children(about)], [reader.ROLE_LABEL, reader.ROLE_PUSH_BUTTON])
        labels = reader.find(about, reader.ROLE_LABEL)
        self.assertIs(labels[0], reader.ROLE_LABEL, SHOWN | INPUT | TEXT)
        self.assertEqual(reader.text(labels[0]), self.key.about)
        # Line by line, as a reader's "say line" asks.
        t = labels[0].queryText()
        offset = 0
        for line in self.key.about.split("\n"):
            with self.subTest(line=line):
                self.assertEqual(t.getText(offset, offset + len(line)), line)
            offset += len(line) + 1
        self.assertExtents(labels[0], q.on_screen(client, q.ABOUT_PANE, self.dpi))
        ok = reader.find(about, reader.ROLE_PUSH_BUTTON, "OK")
        self.assertEqual(len(ok), 1)
        self.assertIs(ok[0], reader.ROLE_PUSH_BUTTON, SHOWN | INPUT)
        self.assertEqual(reader.actions(ok[0]), [("click", "Premi")])
        self.assertExtents(ok[0], q.on_screen(client, q.ABOUT_BUTTON[1], self.dpi))
        self.assertAtPoint(reader.extents(ok[0]), ok[0])
        self.assertTrue(reader.press(ok[0]))
        self.assertTrue(wait_for(lambda: self.x.find_window(q.ABOUT) is None))
        self.assertTrue(wait_for(lambda: reader.window(reader.fresh(self.app), q.ABOUT) is None),
                        "the hidden About window is still showing in the tree")
        self.assertIs(self.main(), reader.ROLE_FRAME, SHOWN | INPUT | {"active"})

    def test_7_announcement_is_a_modal_dialog_with_its_text_and_buttons(self):
        # couplets 1, 2, 3, 4, then "localis"
        for step in range(4):
            self.assertTrue(reader.press(self.main_buttons()["bc1"]))
            if step < 3:
                expected = self.key.texts([2, 3, 4][step])[0]
                self.assertTrue(wait_for(lambda: reader.text(self.panes()[0]) == expected))
        box = self.box()
        print("\n".join(reader.dump(box)), file=sys.stderr)
        self.assertIs(box, reader.ROLE_DIALOG, SHOWN | INPUT | {"active", "modal"})
        self.assertEqual([reader.role(c) for c in reader.children(box)],
                         [reader.ROLE_LABEL, reader.ROLE_PUSH_BUTTON, reader.ROLE_PUSH_BUTTON])
        geometry = self.client(q.BOX)
        self.assertExtents(box, geometry)
        labels = reader.find(box, reader.ROLE_LABEL)
        self.assertEqual([(label.name, reader.text(label)) for label in labels],
                         [("Lithops Zandor localis", "Lithops Zandor localis")])
        self.assertIs(labels[0], reader.ROLE_LABEL, SHOWN | INPUT | TEXT)
        buttons = reader.find(box, reader.ROLE_PUSH_BUTTON)
        self.assertEqual([b.name for b in buttons], ["OK", "Annulla"])
        # The focus on OK, the default button.
        self.assertIs(buttons[0], reader.ROLE_PUSH_BUTTON, SHOWN | INPUT | {"focusable", "focused"})
        self.assertIs(buttons[1], reader.ROLE_PUSH_BUTTON, SHOWN | INPUT)
        for button in buttons:
            with self.subTest(button=button.name):
                x, y, w, h = reader.extents(button)
                self.assertTrue(geometry[0] <= x and x + w <= geometry[0] + geometry[2] and
                                geometry[1] <= y and y + h <= geometry[1] + geometry[3],
                                (reader.extents(button), geometry))
                self.assertEqual(len(reader.actions(button)), 1)
                self.assertAtPoint(reader.extents(button), button)
        # The main window below the box takes no input, nor do its objects.
        main = self.main()
        self.assertIs(main, reader.ROLE_FRAME, SHOWN)
        for child in reader.children(main):
            with self.subTest(child=child.name):
                self.assertIs(child, reader.role(child), SHOWN | (TEXT if reader.role(child) == reader.ROLE_LABEL else set()))
        self.assertEqual(sorted(reader.role(c) for c in reader.children(main)),
                         sorted([reader.ROLE_PUSH_BUTTON] * 5 + [reader.ROLE_LABEL] * 2))
        self.assertTrue(reader.press(buttons[0]))
        self.assertTrue(wait_for(lambda: self.x.find_window(q.BOX) is None))
        self.assertTrue(wait_for(lambda: [reader.text(p) for p in self.panes()] == list(self.key.texts(1))))
        self.assertIs(self.main(), reader.ROLE_FRAME, SHOWN | INPUT | {"active"})

    def read_in_order(self):
        """The main frame's children as a reader reading object by object
        meets them: role, name, description, and each relation with the
        index of the sibling it points to."""
        children = reader.children(reader.fresh(self.main()))

        def where(target):
            return children.index(target) if target in children else f"{target.name!r}, not a sibling"
        return [(reader.role(child), child.name, child.description,
                 sorted((kind, [where(t) for t in targets]) for kind, targets in reader.relations(child)))
                for child in children]

    def in_reading_order(self, couplet):
        """Each statement, then its button, named by its hint and labelled and
        described by the statement beside it; then the three below."""
        text1, text2 = self.key.texts(couplet)
        label, button = reader.ROLE_LABEL, reader.ROLE_PUSH_BUTTON

        def label_for(i):
            return [(reader.RELATION_LABEL_FOR, [i]), (reader.RELATION_DESCRIPTION_FOR, [i])]

        def labelled_by(i):
            return [(reader.RELATION_LABELLED_BY, [i]), (reader.RELATION_DESCRIBED_BY, [i])]
        return [(label, text1, "", label_for(1)), (button, q.CHOOSE, text1, labelled_by(0)),
                (label, text2, "", label_for(3)), (button, q.CHOOSE, text2, labelled_by(2)),
                (button, q.RESTART, "", []), (button, q.QUIT, "", []), (button, q.HELP, "", [])]

    def test_8_each_statement_then_its_button_which_it_labels_and_describes(self):
        self.assertShowsCouplet(1)
        self.assertEqual(self.read_in_order(), self.in_reading_order(1))
        children = reader.children(self.main())
        self.assertEqual([c.getIndexInParent() for c in children], list(range(len(children))))
        # A choice: each button's description is the statement beside it now.
        self.assertTrue(reader.press(self.main_buttons()["bc2"]))
        self.assertShowsCouplet(17)
        self.assertEqual(self.read_in_order(), self.in_reading_order(17))
        self.assertTrue(reader.press(self.main_buttons()["start"]))
        self.assertShowsCouplet(1)


if __name__ == "__main__":
    program_fixture.run(sys.argv)
