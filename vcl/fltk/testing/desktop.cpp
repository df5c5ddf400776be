/*
 * Plays the desktop and its user around the running program, mostly over the calling thread's own
 * X connection, UserDisplay. WindowOf and BoxWindow ask FLTK's thread for a window's X id; View
 * reads that window's properties back from the server, and Minimize and Restore send requests
 * about it to the root window. The scale functions rewrite or read the root's resource string, and
 * ClickAcrossScaleChange orders such a rewrite against a fake click. A return means at most that
 * the server has the request: a window manager answers in its own time, so a caller has to wait
 * for the effect.
 */
#include "vcl/fltk/testing/desktop.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <future>
#include <thread>

#include "vcl/fltk/desktop_scale.h"
#include "vcl/fltk/message_box.h"
#include "vcl/fltk/native.h"
#include "vcl/fltk/testing/x11.h"
#include "vcl/fltk/window_hints.h"


namespace vcl::testing::desktop {

namespace {

using fltk_backend::ReadAtoms;
using fltk_backend::ReadBytes;
using fltk_backend::ReadLongs;

// A name without the prefix stays whole: with "_NET_WM_STATE_", "_NET_WM_STATE_MODAL" becomes
// "MODAL".
std::vector<std::string> WithoutPrefix(std::vector<std::string> names, const std::string& prefix) {
  for (std::string& name : names)
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
  return names;
}

void SendToRoot(Display* display, Window window, const char* message, long l0, long l1 = 0, long l2 = 0) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, message, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  // The event is about `window` but goes to the root: the server passes it to clients that
  // selected either of these masks there, as a window manager does.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display, False);
}

}  // namespace

ManagedWindow WindowOf(const TForm& form) {
  return ReadOnUi<ManagedWindow>([&] { return ManagedWindow{fl_xid(form.native().window.get())}; });
}

// Empty as well while a box exists but is not yet shown, since it has no X window to look at then.
std::optional<ManagedWindow> BoxWindow() {
  return ReadOnUi<std::optional<ManagedWindow>>([]() -> std::optional<ManagedWindow> {
    fltk_backend::OpenBox* box = fltk_backend::CurrentBox();
    if (!box || !box->window->shown()) return std::nullopt;
    return ManagedWindow{fl_xid(box->window)};
  });
}

ManagedView View(ManagedWindow window) {
  Display* display = UserDisplay();
  XSync(display, False);
  ManagedView view;
  XWindowAttributes attributes{};
  // A form that is not shown has id 0 and gets the default view, with `viewable` false.
  if (!window.xid || !XGetWindowAttributes(display, window.xid, &attributes)) return view;
  view.viewable = attributes.map_state == IsViewable;
  Window child = 0;
  // A manager may put the window inside its frame, where the window's own x and y count from that
  // frame; translating its origin gives the place on the screen.
  XTranslateCoordinates(display, window.xid, DefaultRootWindow(display), 0, 0, &view.client.left, &view.client.top,
                        &child);
  view.client.width = attributes.width;
  view.client.height = attributes.height;
  std::vector<unsigned long> edges =
      ReadLongs(display, window.xid, XInternAtom(display, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 4);
  // The order is left, right, top, bottom. Without the property the edges are 0 and the frame
  // equals the client area.
  edges.resize(4, 0);
  // A client of 300 x 200 at (100, 120) with edges 4, 4, 24, 4 has a frame of 308 x 228 at (96,
  // 96).
  view.frame = {view.client.left - static_cast<int>(edges[0]), view.client.top - static_cast<int>(edges[2]),
                view.client.width + static_cast<int>(edges[0] + edges[1]),
                view.client.height + static_cast<int>(edges[2] + edges[3])};
  view.allowedActions = WithoutPrefix(ReadAtoms(display, window.xid, "_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ACTION_");
  view.state = WithoutPrefix(ReadAtoms(display, window.xid, "_NET_WM_STATE"), "_NET_WM_STATE_");
  std::vector<std::string> type = WithoutPrefix(ReadAtoms(display, window.xid, "_NET_WM_WINDOW_TYPE"),
                                                "_NET_WM_WINDOW_TYPE_");
  // A window may list several types, the preferred one first.
  if (!type.empty()) view.type = type.front();
  XClassHint windowClass{};
  if (XGetClassHint(display, window.xid, &windowClass)) {
    view.instanceName = windowClass.res_name;
    view.className = windowClass.res_class;
    XFree(windowClass.res_name);
    XFree(windowClass.res_class);
  }
  Window owner = 0;
  if (XGetTransientForHint(display, window.xid, &owner)) view.transientFor = owner;
  Atom wmState = XInternAtom(display, "WM_STATE", False);
  // WM_STATE is the type of the property as well as its name; the first value is the state.
  std::vector<unsigned long> state = ReadLongs(display, window.xid, wmState, wmState, 1);
  view.minimized = !state.empty() && state.front() == IconicState;
  return view;
}

int TextWidthInFont(const std::string& pattern, const std::string& utf8) {
  Display* display = UserDisplay();
  XftFont* font = XftFontOpenName(display, DefaultScreen(display), pattern.c_str());
  if (!font) return 0;
  XGlyphInfo extents{};
  XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8*>(utf8.data()), static_cast<int>(utf8.size()),
                     &extents);
  XftFontClose(display, font);
  // The advance, not the inked width, so spaces at the end count too.
  return extents.xOff;
}

std::string ManagerName() {
  Display* display = UserDisplay();
  // The root names a small window that the manager keeps, and that window's title is the manager's
  // name.
  std::vector<unsigned long> check = ReadLongs(display, DefaultRootWindow(display),
                                               XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 1);
  return check.empty() ? "" : WindowName(display, check.front());
}

unsigned long ActiveWindow() {
  Display* display = UserDisplay();
  std::vector<unsigned long> active = ReadLongs(display, DefaultRootWindow(display),
                                                XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 1);
  return active.empty() ? 0 : active.front();
}

void Minimize(ManagedWindow window) {
  SendToRoot(UserDisplay(), window.xid, "WM_CHANGE_STATE", IconicState);
}

void Restore(ManagedWindow window) {
  // Tells the manager that the user asked through a pager or task bar; a request from an ordinary
  // application may be refused to keep it from stealing the focus.
  constexpr long kFromPager = 2;
  SendToRoot(UserDisplay(), window.xid, "_NET_ACTIVE_WINDOW", kFromPager, CurrentTime, 0);
}

BottomPanel::BottomPanel(int height) {
  Display* display = UserDisplay();
  const int screen = DefaultScreen(display);
  // On a screen of 1024 x 768, a height of 40 puts the top at 728 and reserves 40 pixels from x =
  // 0 to 1023.
  const int width = DisplayWidth(display, screen), top = DisplayHeight(display, screen) - height;
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  Window panel = XCreateWindow(display, RootWindow(display, screen), 0, top, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixel, &attributes);
  // Type, struts and place are set before the window is mapped, since a manager reads them as it
  // takes the window over.
  Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&dock), 1);
  // left, right, top, bottom, then each one's start and end along its edge.
  long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
  // Xlib takes data of format 32 as an array of long, even where a long has 64 bits.
  XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
  // The older property holds just the first four values, for managers that do not read the partial
  // one.
  XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(strut), 4);
  // Where it is put: a manager places a window that does not say so itself.
  XSizeHints place{};
  place.flags = USPosition | PPosition;
  place.x = 0;
  place.y = top;
  XSetWMNormalHints(display, panel, &place);
  XMapWindow(display, panel);
  XSync(display, False);
  xid_ = panel;
}

// The window also goes when the connection that made it closes, so the panel must be destroyed
// before the thread that created it ends.
BottomPanel::~BottomPanel() {
  XDestroyWindow(UserDisplay(), xid_);
  XSync(UserDisplay(), False);
}

namespace {

// Rewrites the whole string with the new line last: "Xft.dpi:\t96\nXcursor.size:\t24\n" with 144
// becomes "Xcursor.size:\t24\nXft.dpi:\t144\n". It does not flush the request; the callers' next
// round trip to the server does.
void WriteXftDpi(Display* display, int dpi) {
  Window root = DefaultRootWindow(display);
  Atom resources = XInternAtom(display, "RESOURCE_MANAGER", False);
  std::string all = ReadBytes(display, root, resources, XA_STRING, 4 * 1024 * 1024).value_or("");
  std::string kept;
  for (std::size_t start = 0; start < all.size();) {
    std::size_t end = all.find('\n', start);
    // The last line may lack its newline; `start` then passes the end of the string and the loop
    // stops.
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(start, end - start);
    if (!line.empty() && line.compare(0, 8, "Xft.dpi:") != 0) kept += line + "\n";
    start = end + 1;
  }
  if (dpi) kept += "Xft.dpi:\t" + std::to_string(dpi) + "\n";
  // One replacement, so that a listener never finds the resources without the scale between two
  // steps.
  XChangeProperty(display, root, resources, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(kept.data()), static_cast<int>(kept.size()));
}

}  // namespace

int StatedXftDpi() {
  Display* display = UserDisplay();
  std::string all = ReadBytes(display, DefaultRootWindow(display), XInternAtom(display, "RESOURCE_MANAGER", False),
                              XA_STRING, 4 * 1024 * 1024).value_or("");
  std::optional<double> dpi = fltk_backend::XftDpiOfResources(all.c_str());
  // Rounds to the nearest whole number: 143.6 gives 144.
  return dpi ? static_cast<int>(*dpi + 0.5) : 0;
}

void StateXftDpi(int dpi) {
  Display* display = UserDisplay();
  WriteXftDpi(display, dpi);
  XSync(display, False);
}

namespace {

// The program busy for a moment: its thread waits here, and takes nothing
// from the server, until the hold ends.
class HoldTheProgram {
public:
  // Returns only once the FLTK thread is inside Wait. It must run on another thread, or it would
  // wait for itself.
  HoldTheProgram() {
    std::future<void> holding = entered_.get_future();
    Fl::awake(Wait, this);
    holding.wait();
  }
  ~HoldTheProgram() { release_.set_value(); }

private:
  static void Wait(void* data) {
    auto* hold = static_cast<HoldTheProgram*>(data);
    // Taken before `entered_` is set: after that the constructor returns and the object may be
    // destroyed at any time, while this future keeps its own hold on the shared state.
    std::future<void> released = hold->release_.get_future();
    hold->entered_.set_value();
    released.wait();
  }
  std::promise<void> entered_, release_;
};

// Waits until the server has taken the fake button's press or release:
// fake input is queued and handled in the server's own time.
void UntilButtonIs(Display* display, bool down) {
  // After the patience it returns without an error, whatever the button's state.
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned mask = 0;
  while (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask) &&
         ((mask & Button1Mask) != 0) != down && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

void ClickAcrossScaleChange(int dpi, ScreenPoint at, ClickAcross how) {
  Display* display = UserDisplay();
  XTestFakeMotionEvent(display, -1, at.x, at.y, CurrentTime);
  // The pointer's move is dealt with first, so that only the click and the change are left to be
  // ordered.
  SettleInput();
  if (how == ClickAcross::HeldThroughTheChange) {
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    UntilButtonIs(display, true);
    // FLTK has a pushed widget once it has dispatched the press, which therefore met the old
    // layout.
    Require(WaitUntil([] { return Fl::pushed() != nullptr; }), "the program to take the press");
    WriteXftDpi(display, dpi);
    // The server has the new scale before the release is sent, so the change comes first in the
    // program's queue.
    XSync(display, False);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    UntilButtonIs(display, false);
  } else {
    // The change and the whole click reach the server while the program is
    // busy: it finds them behind each other in its queue, the click sent
    // while the screen still showed the old layout.
    HoldTheProgram hold;
    WriteXftDpi(display, dpi);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    // SettleInput or WaitUntil would not do here: they can ask the FLTK thread, which is held, and
    // would never get an answer. This asks the server alone, and its query also sends off the
    // change and the press.
    UntilButtonIs(display, true);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    UntilButtonIs(display, false);
  }
  // The hold ended with its block, so the FLTK thread runs again and can work through its queue.
  SettleInput();
}

}  // namespace vcl::testing::desktop
