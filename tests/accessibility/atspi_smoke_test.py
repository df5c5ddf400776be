#!/usr/bin/python3
"""The program on the accessibility bus, read by another process.

In a session of its own (X display, session bus, bus launcher, registry):
starts the program and reads its tree through pyatspi's own calls: the
application, the main window's buttons and panes, pressing a button by its
action, the About window, questions out of bounds, and quitting by the quit
button's action.
"""
import subprocess
import sys

from atspi_session import Session
from atspi_session import wait_for as wait_until

PROGRAM = sys.argv[1]


def wait_for(what, check):
    """What check() gives once it is true; the tree changes under us while
    windows come and go, so a question that fails is asked again."""
    def quiet_check():
        try:
            return check()
        except Exception:
            return None
    value = wait_until(quiet_check)
    if not value:
        sys.exit("timed out waiting for " + what)
    return value


def main():
    with Session() as session:
        import pyatspi  # inside the session: libatspi connects at import
        program = session.start([PROGRAM], stdout=subprocess.DEVNULL, stderr=None)
        read_tree(pyatspi, program)


def read_tree(pyatspi, program):
    desktop = pyatspi.Registry.getDesktop(0)

    def our_app():
        if program.poll() is not None:
            sys.exit("FAIL: the program ended with status %d before it was on the bus" % program.returncode)
        for app in desktop:
            if app is not None and app.get_process_id() == program.pid:
                return app
        return None

    app = wait_for("the program on the bus", our_app)
    check(app.name == "Quirandel", "application name: %r" % app.name)
    check(app.getRole() == pyatspi.ROLE_APPLICATION, "application role")
    frame = wait_for("the main window", lambda: app.childCount >= 1 and app[0])
    check(frame.name == "Quirandel By Pomeletto", "main window name: %r" % frame.name)
    check(frame.getRole() == pyatspi.ROLE_FRAME, "main window role")
    wait_for("the main window active", lambda: frame.getState().contains(pyatspi.STATE_ACTIVE))
    check(frame.getState().contains(pyatspi.STATE_SHOWING), "main window showing")

    children = list(frame)
    buttons = [c for c in children if c.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    panes = [c for c in children if c.getRole() == pyatspi.ROLE_LABEL]
    check([b.name for b in buttons] == ["carattere corretto", "carattere corretto", "Vai all'inizio",
                                        "Esci dal programma", "A proposito..."],
          "button names: %r" % [b.name for b in buttons])
    check(len(panes) == 2, "two panes")
    for pane in panes:
        text = pane.queryText()
        whole = text.getText(0, -1)
        check(whole and whole == pane.name, "pane text %r is its name %r" % (whole, pane.name))
        check(text.characterCount == len(whole), "pane's character count")
    for button in buttons:
        action = button.queryAction()
        check(action.nActions == 1 and action.getName(0) == "click", "button action")
        check(action.getLocalizedName(0) == "Premi", "button action's label")
    # Where a button is on the screen, and the object found there.
    extents = buttons[4].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check(extents.width > 0 and extents.height > 0, "button extents")
    found = frame.queryComponent().getAccessibleAtPoint(extents.x + extents.width // 2,
                                                         extents.y + extents.height // 2,
                                                         pyatspi.DESKTOP_COORDS)
    check(found is not None and found.name == "A proposito...", "the button at its own centre")

    # A choice through the action: the panes show the next couplet.
    before = panes[0].name
    check(buttons[0].queryAction().doAction(0), "choosing")
    wait_for("the next couplet", lambda: panes[0].queryText().getText(0, -1) != before)

    # The About window, opened and read.
    check(buttons[4].queryAction().doAction(0), "opening About")
    about = wait_for("the About window",
                     lambda: next((w for w in app if w.name == "A proposito..."), None))
    about_text = wait_for("the About text", lambda: next(
        (c for c in about if c.getRole() == pyatspi.ROLE_LABEL and len(c.queryText().getText(0, -1)) > 100),
        None))
    check(about_text.queryText().getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_LINE_START)[0].strip() != "",
          "the About text's first line")

    # Questions out of bounds get nothing or an error, never a press.
    texts = [p.queryText().getText(0, -1) for p in panes]
    for ask in (lambda: frame.getChildAtIndex(-1), lambda: frame.getChildAtIndex(99),
                lambda: buttons[0].queryAction().doAction(7),
                lambda: frame.queryComponent().getAccessibleAtPoint(-5000, -5000, pyatspi.DESKTOP_COORDS)):
        check(not quietly(ask), "an out-of-bounds question answered")
    pane_text = panes[0].queryText()
    whole = pane_text.getText(0, -1)
    check(pane_text.getText(-5, 100000) == whole, "text from -5 to 100000")
    for offset in (-5, 100000):
        for boundary in range(7):
            check(not quietly(lambda: pane_text.getTextAtOffset(offset, boundary)[0]),
                  "text at offset %d" % offset)
        check(not quietly(lambda: pane_text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS).width),
              "a character's extents at offset %d" % offset)
    check([p.queryText().getText(0, -1) for p in panes] == texts, "the panes as they were")

    # Quitting through the quit button's action ends the program.
    check(buttons[3].queryAction().doAction(0), "quitting")
    check(program.wait(timeout=30) == 0, "the program's exit status")
    print("PASS")


def quietly(ask):
    """The answer, or None where the program answered with an error."""
    try:
        return ask()
    except Exception:
        return None


def check(condition, what):
    if not condition:
        sys.exit("FAIL: " + what)


if __name__ == "__main__":
    main()
