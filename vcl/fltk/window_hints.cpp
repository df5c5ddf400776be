#include "vcl/fltk/window_hints.h"

#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace fltk_backend {

namespace {

// The Motif hints that window managers read for decorations and functions.
struct MotifHints {
  unsigned long flags, functions, decorations;
  long inputMode;
  unsigned long status;
};
constexpr unsigned long kHasFunctions = 1, kHasDecorations = 2;
constexpr unsigned long kFunctionResize = 2, kFunctionMove = 4, kFunctionMinimize = 8,
                        kFunctionMaximize = 16, kFunctionClose = 32;
constexpr unsigned long kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16;

Atom Intern(const char* name) { return XInternAtom(fl_display, name, False); }

}  // namespace

void SetWindowHints(Fl_Window& window, bool toolWindow) {
  Window xid = fl_xid(&window);
  MotifHints hints{kHasFunctions | kHasDecorations, kFunctionMove | kFunctionClose,
                   kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
  Atom motif = Intern("_MOTIF_WM_HINTS");
  XChangeProperty(fl_display, xid, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&hints), 5);
  Atom type = Intern(toolWindow ? "_NET_WM_WINDOW_TYPE_UTILITY" : "_NET_WM_WINDOW_TYPE_NORMAL");
  XChangeProperty(fl_display, xid, Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
}

WindowHints ReadWindowHints(Fl_Window& window) {
  WindowHints result;
  if (!window.shown()) return result;
  Window xid = fl_xid(&window);

  XSizeHints size{};
  long supplied = 0;
  if (XGetWMNormalHints(fl_display, xid, &size, &supplied) && (size.flags & PMinSize) &&
      (size.flags & PMaxSize)) {
    result.resizable = size.min_width != size.max_width || size.min_height != size.max_height;
  }

  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Atom motif = Intern("_MOTIF_WM_HINTS");
  if (XGetWindowProperty(fl_display, xid, motif, 0, 5, False, motif, &actualType, &format, &count,
                         &after, &data) == Success && data && count == 5) {
    auto* values = reinterpret_cast<unsigned long*>(data);
    if (values[0] & kHasFunctions) {
      result.minimizeBox = values[1] & kFunctionMinimize;
      result.maximizeBox = values[1] & kFunctionMaximize;
      result.resizable = result.resizable && (values[1] & kFunctionResize);
    }
  }
  if (data) XFree(data);

  data = nullptr;
  if (XGetWindowProperty(fl_display, xid, Intern("_NET_WM_WINDOW_TYPE"), 0, 1, False, XA_ATOM,
                         &actualType, &format, &count, &after, &data) == Success && data && count == 1) {
    result.toolWindow = *reinterpret_cast<Atom*>(data) == Intern("_NET_WM_WINDOW_TYPE_UTILITY");
  }
  if (data) XFree(data);
  return result;
}

}  // namespace fltk_backend
