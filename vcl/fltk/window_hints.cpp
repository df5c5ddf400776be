// FLTK's window record, Fl_X, is only declared in full for its internals.
#define FL_INTERNALS
#include "vcl/fltk/window_hints.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace fltk_backend {

namespace {

// The Motif hints that window managers read for decorations and functions.
struct MotifHints {
  // The five fields are the property's five items in order. They are longs because Xlib takes
  // format 32 data as an array of long, even where long has 64 bits.
  unsigned long flags, functions, decorations;
  long inputMode;
  unsigned long status;
};
// Bits of the flags field: they say which of the functions and decorations fields count.
constexpr unsigned long kHasFunctions = 1, kHasDecorations = 2;
constexpr unsigned long kFunctionResize = 2, kFunctionMove = 4, kFunctionMinimize = 8,
                        kFunctionMaximize = 16, kFunctionClose = 32;
constexpr unsigned long kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16;

Atom Intern(const char* name) { return XInternAtom(fl_display, name, False); }

// More virtual desktops than any desktop offers.
constexpr unsigned long kMostDesktops = 1024;

const char* TypeName(WindowKind kind) {
  switch (kind) {
    case WindowKind::Utility: return "_NET_WM_WINDOW_TYPE_UTILITY";
    case WindowKind::Dialog: return "_NET_WM_WINDOW_TYPE_DIALOG";
    case WindowKind::Normal: break;
  }
  return "_NET_WM_WINDOW_TYPE_NORMAL";
}

// Replaces the whole property; the atoms go out as format 32 items, which Xlib expects as longs,
// the size of Atom.
void SetAtoms(Window xid, const char* property, const std::vector<Atom>& atoms) {
  XChangeProperty(fl_display, xid, Intern(property), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

void SetCardinal(Window xid, const char* property, unsigned long value) {
  XChangeProperty(fl_display, xid, Intern(property), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
}

}  // namespace

// Replaces WM_NORMAL_HINTS whole, so it must follow anything in FLTK that writes size hints of its
// own.
void SetSizeHints(Fl_Window& window, int width, int height, int frameLeft, int frameTop) {
  // Fixed size; the position is the frame's outer corner, chosen by the program.
  XSizeHints* size = XAllocSizeHints();
  size->flags = PPosition | USPosition | PMinSize | PMaxSize | PWinGravity;
  size->x = frameLeft;
  size->y = frameTop;
  // Equal minimum and maximum are what fix the size; ReadWindowHints takes a difference in either
  // direction as resizable.
  size->min_width = size->max_width = width;
  size->min_height = size->max_height = height;
  // With this gravity the manager puts the frame's top left corner at the position, not the client
  // area's.
  size->win_gravity = NorthWestGravity;
  XSetWMNormalHints(fl_display, fl_xid(&window), size);
  XFree(size);
}

void SetFunctionHints(Fl_Window& window) {
  // Functions come to 4 + 32 = 36, which leaves out resize (2), minimise (8) and maximise (16).
  MotifHints motif{kHasFunctions | kHasDecorations, kFunctionMove | kFunctionClose,
                   kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
  XChangeProperty(fl_display, fl_xid(&window), Intern("_MOTIF_WM_HINTS"), Intern("_MOTIF_WM_HINTS"), 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&motif), 5);
}

// Needs the X window to exist, and belongs before its first map, when the manager reads these
// properties.
void SetManagerHints(Fl_Window& window, const WindowRole& role, int frameLeft, int frameTop) {
  Window xid = fl_xid(&window);

  SetSizeHints(window, window.w(), window.h(), frameLeft, frameTop);
  XWMHints* wm = XAllocWMHints();
  wm->flags = InputHint;
  wm->input = True;
  XClassHint* windowClass = XAllocClassHint();
  windowClass->res_name = const_cast<char*>("quirandel");
  windowClass->res_class = const_cast<char*>("Quirandel");
  // The null arguments leave names, command and size hints as they are, so the size hints set
  // above survive.
  XSetWMProperties(fl_display, xid, nullptr, nullptr, nullptr, 0, nullptr, wm, windowClass);
  XFree(wm);
  XFree(windowClass);

  // With this protocol the manager's close button sends the window a message; without it the
  // manager may cut the program's connection.
  Atom deleteWindow = Intern("WM_DELETE_WINDOW");
  XSetWMProtocols(fl_display, xid, &deleteWindow, 1);

  SetFunctionHints(window);

  SetAtoms(xid, "_NET_WM_WINDOW_TYPE", {Intern(TypeName(role.kind))});
  std::vector<Atom> state;
  if (role.modal) state.push_back(Intern("_NET_WM_STATE_MODAL"));
  if (!role.inTaskbar) state.push_back(Intern("_NET_WM_STATE_SKIP_TASKBAR"));
  // A window with no state has no property: an empty one would be written
  // only for FLTK to read it back, a round trip before the first frame.
  if (state.empty())
    XDeleteProperty(fl_display, xid, Intern("_NET_WM_STATE"));
  else
    SetAtoms(xid, "_NET_WM_STATE", state);
  // An owner that is not shown has no X window to point to, so the hint is left off.
  if (role.owner && role.owner->shown()) XSetTransientForHint(fl_display, xid, fl_xid(role.owner));

  SetCardinal(xid, "_NET_WM_PID", static_cast<unsigned long>(getpid()));
  // Shown in answer to the user's click: the manager may give it the focus.
  // (A time of 0 would ask it not to.)
  if (fl_event_time) SetCardinal(xid, "_NET_WM_USER_TIME", fl_event_time);
}

// The first answer serves for the whole run, so the display must be open by the first call.
bool ManagerRuns() {
  static const bool runs = Fl_X::ewmh_supported() != 0;
  return runs;
}

// Adds the manager's edges to the client area. A client at 105,130 of 200 by 100 with edges 5, 5,
// 30, 5 gives a frame at 100,100 of 210 by 135. A window not shown gives the default record.
ScreenFrame FrameOf(Fl_Window& window) {
  ScreenFrame frame;
  if (!window.shown()) return frame;
  Window xid = fl_xid(&window), child = 0;
  int x = 0, y = 0;
  // Asks the server for the client area's corner on the root window, since a manager may have put
  // the window inside a frame of its own.
  XTranslateCoordinates(fl_display, xid, RootWindow(fl_display, fl_screen), 0, 0, &x, &y, &child);
  std::vector<unsigned long> edges = ReadLongs(fl_display, xid, Intern("_NET_FRAME_EXTENTS"), XA_CARDINAL, 4);
  // The property's order is left, right, top, bottom. Without all four the edges keep their
  // defaults.
  if (edges.size() == 4) {
    frame.leftEdge = static_cast<int>(edges[0]);
    frame.rightEdge = static_cast<int>(edges[1]);
    frame.topEdge = static_cast<int>(edges[2]);
    frame.bottomEdge = static_cast<int>(edges[3]);
  }
  frame.left = x - frame.leftEdge;
  frame.top = y - frame.topEdge;
  frame.width = window.w() + frame.leftEdge + frame.rightEdge;
  frame.height = window.h() + frame.topEdge + frame.bottomEdge;
  return frame;
}

// Falls back to the whole screen wherever the manager's work area is absent, too short or does not
// meet this screen.
TBounds WorkAreaAround(const TBounds& frame) {
  TBounds screen;
  int n = Fl::screen_num(frame.left, frame.top, frame.width, frame.height);
  Fl::screen_xywh(screen.left, screen.top, screen.width, screen.height, n);
  if (!ManagerRuns()) return screen;
  // One rectangle for each virtual desktop, across all the screens; any
  // client may write these, so they are taken for no more than they can be.
  Window root = RootWindow(fl_display, fl_screen);
  std::vector<unsigned long> current = ReadLongs(fl_display, root, Intern("_NET_CURRENT_DESKTOP"), XA_CARDINAL, 1);
  const unsigned long desktop = current.empty() ? 0 : current[0];
  if (desktop >= kMostDesktops) return screen;
  // Four values a desktop, from the first: desktop 2 needs 12 values and uses those at 8 to 11.
  const long count = static_cast<long>(4 * (desktop + 1));
  std::vector<unsigned long> areas = ReadLongs(fl_display, root, Intern("_NET_WORKAREA"), XA_CARDINAL, count);
  if (areas.size() < static_cast<size_t>(count)) return screen;
  // CARDINALs, whatever Xlib's long makes of them.
  auto at = [&](unsigned long i) { return static_cast<long long>(areas[4 * desktop + i] & 0xFFFFFFFFul); };
  // The overlap of screen and work area: a 1920 by 1080 screen at 0,0 and an area at 0,30 of 1920
  // by 1010 give top 30, bottom 1040. The sums are long long, so two large CARDINALs cannot
  // overflow.
  const long long left = std::max<long long>(screen.left, at(0)), top = std::max<long long>(screen.top, at(1));
  const long long right = std::min<long long>(screen.left + screen.width, at(0) + at(2));
  const long long bottom = std::min<long long>(screen.top + screen.height, at(1) + at(3));
  if (right <= left || bottom <= top) return screen;  // the panels' area lies on another screen
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

WindowHints ReadWindowHints(Fl_Window& window) {
  WindowHints result;
  if (!window.shown()) return result;
  Window xid = fl_xid(&window);

  XSizeHints size{};
  long supplied = 0;
  // Only when both limits are given do they decide; otherwise the default for resizable stands.
  if (XGetWMNormalHints(fl_display, xid, &size, &supplied) && (size.flags & PMinSize) &&
      (size.flags & PMaxSize)) {
    result.resizable = size.min_width != size.max_width || size.min_height != size.max_height;
  }
  Atom motif = Intern("_MOTIF_WM_HINTS");
  std::vector<unsigned long> values = ReadLongs(fl_display, xid, motif, motif, 5);
  if (values.size() == 5 && (values[0] & kHasFunctions)) {
    result.minimizeBox = values[1] & kFunctionMinimize;
    result.maximizeBox = values[1] & kFunctionMaximize;
    // Both the size limits and the manager's functions must allow resizing.
    result.resizable = result.resizable && (values[1] & kFunctionResize);
  }
  std::vector<std::string> type = ReadAtoms(fl_display, xid, "_NET_WM_WINDOW_TYPE");
  result.toolWindow = !type.empty() && type.front() == "_NET_WM_WINDOW_TYPE_UTILITY";
  return result;
}

// The count is in 32-bit items. Fewer may come back, and none if the property is missing or has
// another type or format, so callers check the size.
std::vector<unsigned long> ReadLongs(Display* display, Window xid, Atom property, Atom type, long count) {
  Atom actualType = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, xid, property, 0, count, False, type, &actualType, &format, &items, &after,
                         &data) == Success && data && format == 32) {
    auto* longs = reinterpret_cast<unsigned long*>(data);
    // Each item fills a whole long here, so items counts longs, not bytes.
    values.assign(longs, longs + items);
  }
  if (data) XFree(data);
  return values;
}

// A missing property gives no value, one that is there but empty an empty string.
std::optional<std::string> ReadBytes(Display* display, Window xid, Atom property, Atom type, long maxBytes) {
  Atom actualType = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<std::string> bytes;
  // The server counts length in four-byte units: a maxBytes of 10 asks for 2 units, 8 bytes.
  // Anything longer is cut off there.
  if (XGetWindowProperty(display, xid, property, 0, maxBytes / 4, False, type, &actualType, &format, &items, &after,
                         &data) == Success && data && format == 8)
    bytes.emplace(reinterpret_cast<char*>(data), items);
  if (data) XFree(data);
  return bytes;
}

std::vector<std::string> ReadAtoms(Display* display, Window window, const char* property) {
  std::vector<std::string> names;
  // Reads at most 64 atoms, keeping their order; one without a name is skipped, so the result can
  // be shorter than the property.
  for (unsigned long atom : ReadLongs(display, window, XInternAtom(display, property, False), XA_ATOM, 64)) {
    char* name = XGetAtomName(display, atom);
    if (name) {
      names.emplace_back(name);
      XFree(name);
    }
  }
  return names;
}

}  // namespace fltk_backend
