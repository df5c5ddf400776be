"""Reading a program's accessible tree as a screen reader does, through
pyatspi (libatspi). Import only once a Session is up: libatspi finds the
accessibility bus from the environment at its first use."""

import warnings

# gi's importer warns on every module it loads, and pyatspi calls libatspi's
# deprecated names.
warnings.filterwarnings("ignore", category=ImportWarning)
warnings.filterwarnings("ignore", category=DeprecationWarning)
import pyatspi  # noqa: E402
# Roles are compared by their AT-SPI number, the same on every version of the
# bus; the names libatspi shows for them are not ("push button" is "button"
# from at-spi2-core 2.56 on).
from pyatspi import (ROLE_APPLICATION, ROLE_DIALOG, ROLE_FRAME,  # noqa: E402,F401
                     ROLE_LABEL, ROLE_PUSH_BUTTON,
                     RELATION_DESCRIBED_BY, RELATION_DESCRIPTION_FOR, RELATION_LABEL_FOR, RELATION_LABELLED_BY)
from gi.repository import Atspi  # noqa: E402

from atspi_session import wait_for


def application(pid, seconds=30):
    """The application on the bus with that process id."""
    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        return None
    return wait_for(find, seconds)


def fresh(accessible):
    """Forgets what libatspi remembers of accessible and its descendants, so
    that the next reads are the program's answers now, not what its events
    said."""
    accessible.clear_cache()
    return accessible


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def descendants(accessible):
    for child in children(accessible):
        if child is None:
            continue
        yield child
        yield from descendants(child)


def role(accessible):
    """The role's AT-SPI number (one of the ROLE_ constants)."""
    return int(accessible.getRole())


def role_name(accessible):
    """The role as this system's libatspi names it: for people reading a
    failure, never for comparing."""
    return accessible.getRoleName()


def role_word(role):
    """What this system's libatspi calls a role, the words a screen reader
    says after an object's name: "push button" up to at-spi2-core 2.46,
    "button" from 2.56 on."""
    return Atspi.role_get_name(role)


def states(accessible):
    return {pyatspi.stateToString(s) for s in accessible.getState().getStates()}


def text(accessible):
    t = accessible.queryText()
    return t.getText(0, t.characterCount)


def extents(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


def actions(accessible):
    action = accessible.queryAction()
    return [(action.getName(i), action.getLocalizedName(i)) for i in range(action.nActions)]


def relations(accessible):
    """[(relation type, [targets])], as GetRelationSet answers."""
    found = []
    for relation in accessible.getRelationSet():
        targets = [relation.getTarget(i) for i in range(relation.getNTargets())]
        found.append((int(relation.getRelationType()), targets))
    return found


def press(accessible):
    return accessible.queryAction().doAction(0)


def at_point(accessible, x, y):
    """The deepest object at a screen point, as a screen reader's mouse
    review follows GetAccessibleAtPoint down."""
    found = None
    while accessible is not None:
        child = accessible.queryComponent().getAccessibleAtPoint(x, y, pyatspi.DESKTOP_COORDS)
        if child is None or child == accessible:
            break
        found = accessible = child
    return found


def find(root, wanted, name=None):
    """Every descendant of root with that role (and name)."""
    return [a for a in descendants(root) if role(a) == wanted and (name is None or a.name == name)]


def window(app, name):
    """The showing top-level object of that name, or None: what it is, its
    role, is for the tests to say."""
    for child in children(app):
        if child is not None and child.name == name and "showing" in states(child):
            return child
    return None


def dump(accessible, indent=0):
    """The tree as lines: role, name, states, extents, and text where there is one."""
    line = f"{'  ' * indent}{role_name(accessible)} {accessible.name!r}"
    if role(accessible) != ROLE_APPLICATION:
        line += " [" + " ".join(sorted(states(accessible))) + "]"
        try:
            line += " at %s" % (extents(accessible),)
        except NotImplementedError:
            pass
    lines = [line]
    for child in children(accessible):
        if child is not None:
            lines.extend(dump(child, indent + 1))
    return lines
