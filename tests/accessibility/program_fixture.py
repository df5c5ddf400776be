"""A test case with the program running in its own accessibility session,
its application found on the bus, and what the tests look at in its tree.

    ProgramTestCase.configure(argv) reads: PROGRAM KEY_FACTS [--dpi N]
"""

import argparse
import sys
import unittest

from atspi_session import Session, wait_for
import key_facts
import quirandel_program as q
import x11


class _Reader:
    """atspi_reader, imported at its first use: libatspi must start inside
    the session, never before it is up."""

    def __getattr__(self, name):
        import atspi_reader
        return getattr(atspi_reader, name)


reader = _Reader()


class ProgramTestCase(unittest.TestCase):
    args = None

    @staticmethod
    def configure(argv):
        parser = argparse.ArgumentParser()
        parser.add_argument("program")
        parser.add_argument("key_facts")
        parser.add_argument("--dpi", type=int, default=96)
        ProgramTestCase.args, rest = parser.parse_known_args(argv[1:])
        return [argv[0]] + rest

    # Whether setUpClass starts the program; if not, a test does.
    start_program = True
    # Whether the program is found with plain D-Bus calls (cls.program) and
    # not through libatspi, which could register listeners of its own.
    plain = False
    process = None
    app = None

    @classmethod
    def setUpClass(cls):
        cls.dpi = cls.args.dpi
        cls.key = key_facts.Key(cls.args.key_facts)
        cls.session = Session(dpi=cls.dpi).__enter__()
        try:
            cls.x = x11.Display(cls.session.display)
            cls.start_session_programs()
            if cls.start_program:
                cls.start_main_program()
        except BaseException:
            cls.session.stop()
            raise

    @classmethod
    def start_session_programs(cls):
        """What else the session runs before the program starts."""

    @classmethod
    def start_main_program(cls):
        cls.process = q.start(cls.session, cls.args.program, cls.x)
        if cls.plain:
            from robustness_test import Program
            cls.program = Program(cls.session.a11y_address, cls.process.pid)
            return
        cls.app = reader.application(cls.process.pid)
        if cls.app is None:
            raise AssertionError(f"no application with the program's process id {cls.process.pid} "
                                 "on the accessibility bus")
        print("\n".join(reader.dump(cls.app)), file=sys.stderr)

    @classmethod
    def tearDownClass(cls):
        try:
            if cls.process is not None and cls.process.poll() is None and cls.app is not None:
                cls.quit_through_tree()
        finally:
            cls.x.close()
            cls.session.stop()

    @classmethod
    def quit_through_tree(cls):
        """"Esci dal programma" pressed through its action: the program ends
        with status 0, and the sanitizers, where built in, said nothing."""
        quit_button = reader.find(cls.main(), reader.ROLE_PUSH_BUTTON, q.QUIT)[0]
        reader.press(quit_button)
        status = cls.process.wait(timeout=30)
        stderr = cls.process.stderr.read()
        assert status == 0, f"status {status}: {stderr}"
        assert not q.sanitizer_report(stderr), stderr

    def setUp(self):
        if self.plain:
            self.assertIsNone(self.process.poll(), "the program has ended")
        elif self.start_program or self.process is not None:
            self.assertIsNotNone(self.app, "the program is not on the accessibility bus")

    # -- what the tests look at ------------------------------------------------

    @classmethod
    def main(cls):
        frame = wait_for(lambda: reader.window(reader.fresh(cls.app), q.MAIN))
        assert frame is not None, "\n".join(reader.dump(cls.app))
        return frame

    def main_buttons(self):
        """bc1, bc2, start, close, help: the two choices told apart by height."""
        buttons = reader.find(self.main(), reader.ROLE_PUSH_BUTTON)
        choices = sorted((b for b in buttons if b.name == q.CHOOSE), key=lambda b: reader.extents(b)[1])
        by_name = {b.name: b for b in buttons if b.name != q.CHOOSE}
        self.assertEqual(len(choices), 2, [b.name for b in buttons])
        return {"bc1": choices[0], "bc2": choices[1], "start": by_name.get(q.RESTART),
                "close": by_name.get(q.QUIT), "help": by_name.get(q.HELP)}

    def panes(self):
        return sorted(reader.find(self.main(), reader.ROLE_LABEL), key=lambda p: reader.extents(p)[1])

    def pane_texts(self):
        return tuple(reader.text(p) for p in self.panes())

    def assertShowsCouplet(self, n):
        expected = self.key.texts(n)
        self.assertTrue(wait_for(lambda: self.pane_texts() == expected),
                        f"couplet {n} expected, the panes say {self.pane_texts()}")

    def box(self):
        """The open announcement, waited for."""
        box = wait_for(lambda: reader.window(reader.fresh(self.app), q.BOX))
        self.assertIsNotNone(box, "no announcement in the tree:\n" + "\n".join(reader.dump(self.app)))
        return box

    def assertIs(self, accessible, role, states):
        """An object's role, by its AT-SPI number, and its whole state set: no
        other role will do, and no state more or less. States are live facts
        (the activation comes from the manager in its own time): waited for."""
        expected = (role, set(states))
        wait_for(lambda: (reader.role(accessible), reader.states(reader.fresh(accessible))) == expected, seconds=10)
        self.assertEqual((reader.role(accessible), reader.states(reader.fresh(accessible))), expected,
                         f"{reader.role_name(accessible)} {accessible.name!r}")

    def client(self, title):
        return wait_for(lambda: self.x.window_geometry(title))

    def assertExtents(self, accessible, expected):
        """Extents are live facts: wait until they agree (a move takes a moment
        to reach the program), then say where they stand."""
        wait_for(lambda: reader.extents(accessible) == tuple(expected), seconds=10)
        self.assertEqual(reader.extents(accessible), tuple(expected),
                         f"{reader.role_name(accessible)} {accessible.name!r}")

    def assertAtPoint(self, rect, expected):
        point = q.centre(rect)
        found = reader.at_point(self.app_window_at(point), *point)
        self.assertIsNotNone(found, f"nothing at {point}")
        self.assertEqual((reader.role(found), found.name, reader.extents(found)),
                         (reader.role(expected), expected.name, reader.extents(expected)), f"at {point}")

    def app_window_at(self, point):
        """The program's window at a point: the active one first, as it is on top."""
        windows = [c for c in reader.children(reader.fresh(self.app))
                   if c is not None and "showing" in reader.states(c)]
        for child in sorted(windows, key=lambda w: "active" not in reader.states(w)):
            x, y, w, h = reader.extents(child)
            if x <= point[0] < x + w and y <= point[1] < y + h:
                return child
        self.fail(f"no window of the program at {point}")


def run(argv):
    unittest.main(module="__main__", argv=ProgramTestCase.configure(argv), verbosity=2)
