#!/usr/bin/python3
"""The desktop-scale harness, read from the X server by a reader of our own.

    desktop_scale_test.py HARNESS [--wm MANAGER] SOURCE START [DPI | !DPI ...]

Runs HARNESS [--wm MANAGER] SOURCE START with this script as its command. Inside, the
server must hold what SOURCE writes (RESOURCE_MANAGER's Xft.dpi, XSETTINGS'
Xft/DPI, both or neither) at START; then each DPI is asked of the command in
QUIRANDEL_SET_DESKTOP_DPI, and the server must hold it as soon as that
command returns; a !DPI is one the desktop cannot state: asking must fail
and leave the server as it was. The last DPI is asked by a process that has
dropped DISPLAY, HOME and the session bus, as a test that makes its own may.

Outside, the harness runs as a machine user whose home and runtime folders
must stay empty, and its command fails on purpose: the harness must return
that status, with no process of its desktop left running and no folder left.
"""
import ctypes
import ctypes.util
import json
import os
import struct
import subprocess
import sys
import tempfile
import time

# What each source writes: (RESOURCE_MANAGER, XSETTINGS).
WRITES = {
    "xrdb": (True, False),
    "xsettingsd": (False, True),
    "gnome": (True, True),
    "none": (False, False),
}
COMMAND_STATUS = 7

_xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xlib.XDefaultRootWindow.restype = ctypes.c_ulong
_xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_xlib.XInternAtom.restype = ctypes.c_ulong
_xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_xlib.XGetSelectionOwner.restype = ctypes.c_ulong
_xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
_xlib.XFree.argtypes = [ctypes.c_void_p]


class Server:
    """The two places a desktop states its DPI, read straight from the server."""

    def __init__(self, name):
        self.display = _xlib.XOpenDisplay(name.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + name)
        self.root = _xlib.XDefaultRootWindow(self.display)

    def close(self):
        _xlib.XCloseDisplay(self.display)

    def _atom(self, name):
        return _xlib.XInternAtom(self.display, name.encode(), False)

    def _property(self, window, name):
        kind, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        if _xlib.XGetWindowProperty(self.display, window, self._atom(name), 0, 1 << 20, False, 0,
                                    ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(count),
                                    ctypes.byref(after), ctypes.byref(data)) != 0 or not data:
            return None
        value = ctypes.string_at(data, count.value * fmt.value // 8)
        _xlib.XFree(data)
        return value

    def resource_dpi(self):
        """Xft.dpi in the root window's RESOURCE_MANAGER, or None."""
        text = self._property(self.root, "RESOURCE_MANAGER")
        for line in (text or b"").decode("latin-1").splitlines():
            name, _, value = line.partition(":")
            if name.strip() == "Xft.dpi":
                return float(value)
        return None

    def xsettings_dpi(self):
        """XSETTINGS' Xft/DPI in dots per inch, or None."""
        owner = _xlib.XGetSelectionOwner(self.display, self._atom("_XSETTINGS_S0"))
        data = owner and self._property(owner, "_XSETTINGS_SETTINGS")
        if not data:
            return None
        order = "<" if data[0] == 0 else ">"
        count, = struct.unpack_from(order + "I", data, 8)
        at = 12
        for _ in range(count):
            kind, length = data[at], struct.unpack_from(order + "H", data, at + 2)[0]
            name = data[at + 4:at + 4 + length]
            at += 4 + (length + 3) // 4 * 4 + 4  # header, padded name, serial
            if kind == 0:  # integer
                value, = struct.unpack_from(order + "i", data, at)
                if name == b"Xft/DPI":
                    return value / 1024
                at += 4
            elif kind == 1:  # string
                length, = struct.unpack_from(order + "I", data, at)
                at += 4 + (length + 3) // 4 * 4
            else:  # colour
                at += 8
        return None

    def state(self):
        return (self.resource_dpi(), self.xsettings_dpi())


def expected(source, dpi):
    return tuple(float(dpi) if written else None for written in WRITES[source])


def inside(source, start, steps, report):
    up = time.time()
    failures, timings = [], {}
    server = Server(os.environ["DISPLAY"])

    def check(what, want):
        got = server.state()
        if got != want:
            failures.append("%s: the server holds (Xft.dpi, Xft/DPI) %s, not %s" % (what, got, want))

    if os.environ.get("QUIRANDEL_DESKTOP_DPI") != str(start):
        failures.append("QUIRANDEL_DESKTOP_DPI is %r" % os.environ.get("QUIRANDEL_DESKTOP_DPI"))
    check("at start", expected(source, start))
    stated = start
    reachable_steps = [step for step in steps if not step.startswith("!")]
    for step in steps:
        reachable = not step.startswith("!")
        dpi = int(step.lstrip("!"))
        env = dict(os.environ)
        if reachable_steps and step == reachable_steps[-1]:
            env = {k: v for k, v in env.items() if k.startswith("QUIRANDEL_") or k == "PATH"}
        began = time.monotonic()
        status = subprocess.run([os.environ["QUIRANDEL_SET_DESKTOP_DPI"], str(dpi)], env=env,
                                stderr=subprocess.PIPE, text=True).returncode
        timings["to %d" % dpi] = time.monotonic() - began
        if reachable:
            if status != 0:
                failures.append("asking for %d DPI failed (%d)" % (dpi, status))
            stated = dpi
        elif status == 0:
            failures.append("asking for %d DPI, which %s cannot state, succeeded" % (dpi, source))
        check("after asking for %s DPI" % step, expected(source, stated))
    server.close()
    with open(report, "w") as out:
        json.dump({"dir": os.environ["QUIRANDEL_DESKTOP_DIR"], "failures": failures,
                   "timings": timings, "up": up, "done": time.time()}, out)
    return COMMAND_STATUS


def desktop_processes(folder):
    """Processes still running as part of the desktop kept in folder."""
    mark = ("HOME=%s/home" % folder).encode()
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/environ" % entry, "rb") as environ:
                if mark in environ.read().split(b"\0"):
                    found.append(entry)
        except OSError:
            pass
    return found


def command_of(pid):
    """A process's command line, for the message."""
    try:
        with open("/proc/%s/cmdline" % pid, "rb") as cmdline:
            return cmdline.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return "gone"


def outside(harness, options, source, start, steps):
    failures = []
    with tempfile.TemporaryDirectory() as user:
        home, runtime, report = (os.path.join(user, name) for name in ("home", "run", "report"))
        os.mkdir(home)
        os.mkdir(runtime, 0o700)
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime)
        began = time.time()
        status = subprocess.run([harness] + options + [source, start, sys.executable, os.path.abspath(__file__),
                                 "--inside", report, source, start] + steps, env=env).returncode
        ended = time.time()
        if not os.path.exists(report):
            sys.exit("FAIL: the command did not run (the harness ended with %d)" % status)
        with open(report) as result:
            result = json.load(result)
        failures += result["failures"]
        if status != COMMAND_STATUS:
            failures.append("the harness ended with %d, not its command's %d" % (status, COMMAND_STATUS))
        for folder in (home, runtime):
            if os.listdir(folder):
                failures.append("the machine user's %s holds %s" % (folder, os.listdir(folder)))
        left = desktop_processes(result["dir"])
        if left:
            failures.append("still running: %s" % ", ".join("%s (%s)" % (pid, command_of(pid)) for pid in left))
        if os.path.exists(result["dir"]):
            failures.append("%s is left behind" % result["dir"])
    print("%s: desktop up in %.2f s, down in %.2f s" % (source, result["up"] - began, ended - result["done"]))
    for step, seconds in result["timings"].items():
        print("%s: %s DPI in %.2f s" % (source, step, seconds))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[3], int(sys.argv[4]), sys.argv[5:], sys.argv[2]))
    harness, arguments = sys.argv[1], sys.argv[2:]
    options = arguments[:2] if arguments[0] == "--wm" else []
    source, start, *steps = arguments[len(options):]
    sys.exit(outside(harness, options, source, start, steps))
