"""Real input and real geometry from the X server, as a person's hand and eye
would meet them: XTest through libXtst, windows through Xlib (ctypes, so that
nothing beyond the libraries the program itself links is needed)."""

import ctypes
import ctypes.util

_xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))

_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xlib.XDefaultRootWindow.restype = ctypes.c_ulong
_xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
_xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
_xlib.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
_xlib.XFree.argtypes = [ctypes.c_void_p]
_xlib.XMoveWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
_xlib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
_xlib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
    [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
_xlib.XGetImage.restype = ctypes.c_void_p
_xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
_xlib.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
_xlib.XInternAtom.restype = ctypes.c_ulong
_xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

# Windows come and go while the tests look: a window destroyed between two
# requests is an error to ignore, not a reason for Xlib to end this process.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, event: 0)
_xlib.XSetErrorHandler.argtypes = [ctypes.c_void_p]
_xlib.XSetErrorHandler(ctypes.cast(_ERROR_HANDLER, ctypes.c_void_p))

XK_ESCAPE = 0xFF1B
XK_RETURN = 0xFF0D
_ZPIXMAP = 2
_ALL_PLANES = 0xFFFFFFFF


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                # The rest of an XEvent, which is 24 longs whatever its kind.
                ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_NOTIFY_AND_REDIRECT = (1 << 19) | (1 << 20)
_ICONIC_STATE = 3
_FROM_PAGER = 2
_IS_VIEWABLE = 2
_REVERT_TO_PARENT = 2
_CURRENT_TIME = 0


class Display:
    def __init__(self, name):
        self.handle = _xlib.XOpenDisplay(name.encode())
        if not self.handle:
            raise RuntimeError(f"cannot open display {name}")
        self.root = _xlib.XDefaultRootWindow(self.handle)

    def close(self):
        if self.handle:
            _xlib.XCloseDisplay(self.handle)
            self.handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- windows -------------------------------------------------------------

    def _children(self, window):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not _xlib.XQueryTree(self.handle, window, ctypes.byref(root), ctypes.byref(parent),
                                ctypes.byref(children), ctypes.byref(count)):
            return []
        result = [children[i] for i in range(count.value)]
        if children:
            _xlib.XFree(children)
        return result

    def _name(self, window):
        name = ctypes.c_char_p()
        if not _xlib.XFetchName(self.handle, window, ctypes.byref(name)) or not name.value:
            return None
        value = name.value.decode("utf-8", "replace")
        _xlib.XFree(name)
        return value

    def _viewable(self, window):
        attributes = _XWindowAttributes()
        if not _xlib.XGetWindowAttributes(self.handle, window, ctypes.byref(attributes)):
            return False
        return attributes.map_state == _IS_VIEWABLE

    def find_window(self, title):
        """The viewable window named title, at any depth (a manager reparents)."""
        pending = [self.root]
        while pending:
            window = pending.pop()
            if window != self.root and self._name(window) == title and self._viewable(window):
                return window
            pending.extend(self._children(window))
        return None

    def geometry(self, window):
        """(x, y, width, height) of the window's inside, on the screen."""
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not _xlib.XGetGeometry(self.handle, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                  ctypes.byref(width), ctypes.byref(height), ctypes.byref(border),
                                  ctypes.byref(depth)):
            return None
        sx, sy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        _xlib.XTranslateCoordinates(self.handle, window, self.root, 0, 0, ctypes.byref(sx), ctypes.byref(sy),
                                    ctypes.byref(child))
        return (sx.value, sy.value, width.value, height.value)

    def window_geometry(self, title):
        window = self.find_window(title)
        return self.geometry(window) if window else None

    def move(self, window, x, y):
        """As a program or a manager without a frame moves a top-level window."""
        _xlib.XMoveWindow(self.handle, window, x, y)
        _xlib.XSync(self.handle, 0)

    def focus(self, window):
        """Gives window the keyboard focus, as a window manager does when it
        activates a window."""
        _xlib.XSetInputFocus(self.handle, window, _REVERT_TO_PARENT, _CURRENT_TIME)
        _xlib.XSync(self.handle, 0)

    def _to_root(self, window, message, *data):
        """A client message to the window manager about window, as the ICCCM
        and EWMH have other clients send it: to the root window."""
        event = _XClientMessageEvent(type=_CLIENT_MESSAGE, send_event=1, window=window,
                                     message_type=_xlib.XInternAtom(self.handle, message.encode(), 0), format=32)
        for i, value in enumerate(data):
            event.data[i] = value
        _xlib.XSendEvent(self.handle, self.root, 0, _SUBSTRUCTURE_NOTIFY_AND_REDIRECT, ctypes.byref(event))
        _xlib.XSync(self.handle, 0)

    def minimise(self, window):
        """As a task bar or `xdotool windowminimize` asks the manager."""
        self._to_root(window, "WM_CHANGE_STATE", _ICONIC_STATE)

    def restore(self, window):
        """As a task bar asks the manager to bring a minimised window back."""
        self._to_root(window, "_NET_ACTIVE_WINDOW", _FROM_PAGER, _CURRENT_TIME, 0)

    def pixels(self, x, y, width, height):
        """The screen's pixels in a rectangle, as bytes."""
        image = _xlib.XGetImage(self.handle, self.root, x, y, width, height, _ALL_PLANES, _ZPIXMAP)
        if not image:
            return None
        header = _XImage.from_address(image)
        data = ctypes.string_at(header.data, header.bytes_per_line * header.height)
        _xlib.XFree(header.data)
        _xlib.XFree(image)
        return data

    # -- input ---------------------------------------------------------------

    def move_pointer(self, x, y):
        _xtst.XTestFakeMotionEvent(self.handle, -1, x, y, 0)
        _xlib.XSync(self.handle, 0)

    def click(self, x, y, button=1):
        self.move_pointer(x, y)
        _xtst.XTestFakeButtonEvent(self.handle, button, 1, 0)
        _xtst.XTestFakeButtonEvent(self.handle, button, 0, 0)
        _xlib.XSync(self.handle, 0)

    def press_key(self, keysym):
        code = _xlib.XKeysymToKeycode(self.handle, keysym)
        _xtst.XTestFakeKeyEvent(self.handle, code, 1, 0)
        _xtst.XTestFakeKeyEvent(self.handle, code, 0, 0)
        _xlib.XSync(self.handle, 0)
