"""What the tests know of the program's windows: their titles, the controls'
names and designed places (96-DPI pixels, from ui/main_window.cpp and
ui/uAbout.cpp), the form layer's scaling, and starting the program in a
session and waiting until its main window is on the screen."""

import os

from atspi_session import wait_for

APPLICATION = "Quirandel"
MAIN = "Quirandel By Pomeletto"
ABOUT = "A proposito..."
BOX = "Lithops Identificato"
CHOOSE = "carattere corretto"
RESTART = "Vai all'inizio"
QUIT = "Esci dal programma"
HELP = "A proposito..."

# name -> (left, top, width, height) in the client area, at 96 DPI.
MAIN_BUTTONS = {
    "bc1": (CHOOSE, (264, 40, 23, 22)),
    "bc2": (CHOOSE, (264, 104, 23, 22)),
    "start": (RESTART, (96, 168, 23, 22)),
    "close": (QUIT, (128, 168, 23, 22)),
    "help": (HELP, (160, 168, 23, 22)),
}
MAIN_PANES = [(16, 24, 241, 57), (16, 88, 241, 57)]
ABOUT_BUTTON = ("OK", (151, 352, 81, 33))
ABOUT_PANE = (0, 0, 388, 345)


def scale(pixels, dpi):
    """The form layer's scaling: in proportion to the screen's DPI, never below 96."""
    return (pixels * max(dpi, 96) + 48) // 96


def on_screen(client, design, dpi):
    """A control's designed rectangle on the screen, given its form's client area."""
    left, top, width, height = design
    return (client[0] + scale(left, dpi), client[1] + scale(top, dpi), scale(width, dpi), scale(height, dpi))


def centre(rect):
    return (rect[0] + rect[2] // 2, rect[1] + rect[3] // 2)


def start(session, program, display, **env):
    """Starts the program and waits until its main window is on the screen."""
    process = session.start([program], env=dict(session.env, **env))
    window = wait_for(lambda: process.poll() is not None or display.find_window(MAIN))
    if process.poll() is not None or not window:
        raise RuntimeError(f"the program did not show its main window (status {process.poll()}): "
                           + (process.stderr.read() if process.poll() is not None else ""))
    return process


def sanitizer_report(stderr):
    """What AddressSanitizer, UBSan or LeakSanitizer said, if anything."""
    return [line for line in stderr.splitlines()
            if "Sanitizer" in line or "runtime error:" in line]


def script_directory():
    return os.path.dirname(os.path.abspath(__file__))
