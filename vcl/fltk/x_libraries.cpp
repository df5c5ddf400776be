// The X libraries FLTK is linked against that a first frame does not need.
// FLTK asks for each as it opens the display or first draws a window: every
// shared object costs its loading (about 0.1 ms warm, 0.2 ms from a cold
// disk) and every question a round trip before the window can be shown.
// Defined here, in the program, these take the place of the libraries' own
// for FLTK and Xlib, so the program loads those libraries late or never.
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xdbe.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <dlfcn.h>

#include <atomic>
#include <cstring>

#include "vcl/fltk/x_libraries.h"

namespace {

// A library loaded at its first use, and one of its functions (null where the
// library or the function is missing).
template <typename Function>
Function* Loaded(const char* library, const char* name) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  return handle ? reinterpret_cast<Function*>(dlsym(handle, name)) : nullptr;
}

// Until the first frame is drawn, FLTK is told that libXrandr is missing
// (read by any thread that loads a library).
std::atomic<bool> randrWanted = false;

bool IsRandR(const char* library) { return library && std::strncmp(library, "libXrandr.so", 12) == 0; }

int randrEvents = -1;  // the first RandR event's number, once the program hears of screen changes
int (*updateConfiguration)(XEvent*) = nullptr;

// A change of the screens, as FLTK takes it when it has RandR itself: Xlib's
// screen size, FLTK's screens, and the forms told.
int ScreenChanged(void* event, void*) {
  XEvent& e = *static_cast<XEvent*>(event);
  if (randrEvents < 0 || e.type != randrEvents + RRScreenChangeNotify) return 0;
  updateConfiguration(&e);
  Fl::call_screen_init();
  Fl::handle(FL_SCREEN_CONFIGURATION_CHANGED, nullptr);
  return 0;
}

}  // namespace

// FLTK loads libXrandr as it opens the display, and asks the server three
// questions, only to hear of changes of the screens later: the program does
// that after its first frame (FollowScreenChanges). FLTK loads it again as it
// first lists the screens, for a DPI the program takes from the core screen
// (ScreenDpi). The linker sends every call of dlopen in the program and in
// FLTK here (--wrap).
extern "C" void* __real_dlopen(const char* library, int flags);
extern "C" void* __wrap_dlopen(const char* library, int flags) {
  if (!randrWanted && IsRandR(library)) return nullptr;
  return __real_dlopen(library, flags);
}

// FLTK opens an X input method as it opens the display, and opens it again
// whenever the pointer enters a window without one: Xlib then reads its locale
// files and parses the locale's whole compose table, and FLTK builds a font
// set (a round trip listing the server's "fixed" fonts) and an input context
// for it. The forms take no typed text: Escape and Return are read as keys,
// which FLTK does without an input method. There is no input method.
extern "C" XIM XOpenIM(Display*, XrmDatabase, char*, char*) { return nullptr; }

// FLTK asks the server for its double-buffer extension as the first window is
// first drawn: three round trips before the first frame, to swap buffers that
// a back pixmap, FLTK's other way, fills and copies with the same pixels and
// no question asked. The extension is absent, so FLTK calls none of the rest.
extern "C" Status XdbeQueryExtension(Display*, int*, int*) { return 0; }
extern "C" XdbeScreenVisualInfo* XdbeGetVisualInfo(Display*, Drawable*, int* count) {
  if (count) *count = 0;
  return nullptr;
}
extern "C" void XdbeFreeVisualInfo(XdbeScreenVisualInfo*) {}
extern "C" XdbeBackBuffer XdbeAllocateBackBufferName(Display*, Window, XdbeSwapAction) { return 0; }
extern "C" Status XdbeDeallocateBackBufferName(Display*, XdbeBackBuffer) { return 0; }
extern "C" Status XdbeSwapBuffers(Display*, XdbeSwapInfo*, int) { return 0; }

// FLTK asks for the XFIXES extension as it opens the display, two round trips,
// only to tell a program that the clipboard changed; no form asks that. The
// extension is absent, so FLTK selects nothing.
extern "C" Bool XFixesQueryExtension(Display*, int*, int*) { return False; }
extern "C" void XFixesSelectSelectionInput(Display*, Window, Atom, unsigned long) {}

// FLTK makes a cursor from an image through libXcursor, which the program
// loads the first time that happens (its forms show the system's cursors).
extern "C" XcursorImage* XcursorImageCreate(int width, int height) {
  static auto* create = Loaded<XcursorImage*(int, int)>("libXcursor.so.1", "XcursorImageCreate");
  return create ? create(width, height) : nullptr;
}
extern "C" void XcursorImageDestroy(XcursorImage* image) {
  static auto* destroy = Loaded<void(XcursorImage*)>("libXcursor.so.1", "XcursorImageDestroy");
  if (destroy) destroy(image);
}
extern "C" Cursor XcursorImageLoadCursor(Display* display, const XcursorImage* image) {
  static auto* load = Loaded<Cursor(Display*, const XcursorImage*)>("libXcursor.so.1", "XcursorImageLoadCursor");
  return load ? load(display, image) : 0;
}

namespace fltk_backend {

void FollowScreenChanges() {
  if (randrWanted.exchange(true)) return;
  auto* query = Loaded<Bool(Display*, int*, int*)>("libXrandr.so.2", "XRRQueryExtension");
  auto* select = Loaded<void(Display*, Window, int)>("libXrandr.so.2", "XRRSelectInput");
  updateConfiguration = Loaded<int(XEvent*)>("libXrandr.so.2", "XRRUpdateConfiguration");
  int events = 0, errors = 0;
  if (!query || !select || !updateConfiguration || !query(fl_display, &events, &errors)) return;
  select(fl_display, RootWindow(fl_display, fl_screen), RRScreenChangeNotifyMask);
  randrEvents = events;
  Fl::add_system_handler(ScreenChanged, nullptr);
  // What changed since FLTK last read the screens.
  Fl::call_screen_init();
}

}  // namespace fltk_backend
