// FLTK's window record, Fl_X, is only declared in full for its internals.
#define FL_INTERNALS
#include "vcl/fltk/top_level_window.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include "vcl/common/work_area.h"
#include "vcl/fltk/native.h"
#include "vcl/fltk/window_hints.h"

namespace fltk_backend {

namespace {

// The events FLTK asks of its own top-level windows.
constexpr long kTopLevelEvents = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                                 KeymapStateMask | FocusChangeMask | ButtonPressMask | ButtonReleaseMask |
                                 EnterWindowMask | LeaveWindowMask | PropertyChangeMask | PointerMotionMask;

// The edges the manager drew last around any of the program's windows: the
// best guess for a window it has not framed yet.
struct {
  int left = 0, right = 0, top = 0, bottom = 0;
  bool known = false;
} lastEdges;

}  // namespace

// Once the manager has framed a window that was placed before its edges were
// known, the window is kept on the work area with the edges it really has.
int FramedEvent(void* event, void*) {
  const XEvent& e = *static_cast<const XEvent*>(event);
  static const Atom frameExtents = XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False);
  if (e.type != PropertyNotify || e.xproperty.atom != frameExtents || e.xproperty.state != PropertyNewValue) return 0;
  auto* window = dynamic_cast<TopLevelWindow*>(fl_find(e.xproperty.window));
  if (window && window->placeOnceFramed_) window->KeepOnWorkArea();
  return 0;  // FLTK sees it as before
}

// A window is drawn as soon as it is mapped: the server shows what is drawn
// from then on, and its Expose comes right after. FLTK, handling the map
// first, asks the server where the window stands, two round trips that the
// first frame would otherwise wait for.
int DrawnOnMap(void* event, void*) {
  const XEvent& e = *static_cast<const XEvent*>(event);
  if (e.type != MapNotify) return 0;
  Fl_Window* window = fl_find(e.xmap.window);
  if (!window || !dynamic_cast<TopLevelWindow*>(window) || !Fl_X::i(window)->wait_for_expose) return 0;
  Fl_X::i(window)->wait_for_expose = 0;
  Fl::flush();
  return 0;  // FLTK sees it as before
}

TopLevelWindow::TopLevelWindow(int frameLeft, int frameTop, int width, int height, WindowRole windowRole)
    : Fl_Double_Window(frameLeft, frameTop, width, height),
      role(windowRole),
      frameLeft_(frameLeft),
      frameTop_(frameTop) {
  // The controls are placed by the form layer, at every size: FLTK's own
  // resizing would scale them from where they first stood.
  resizable(nullptr);
}

// FLTK's own show() maps the window as soon as it has made it; the window is
// made here instead (FLTK's set_xid is the hook for windows a program makes)
// and mapped only once the manager's properties are on it.
void TopLevelWindow::CreateUnmapped() {
  OpenDisplay();
  Fl_Group::current(nullptr);
  labeltype(FL_NO_LABEL);  // the caption belongs to the title bar
  // Before FLTK knows the window: once it does, a size range is sent to the
  // manager with FLTK's own gravity.
  size_range(w(), h(), w(), h());
  XSetWindowAttributes attributes{};
  attributes.event_mask = kTopLevelEvents;
  attributes.colormap = fl_colormap;
  attributes.border_pixel = 0;
  Window xid = XCreateWindow(fl_display, RootWindow(fl_display, fl_screen), frameLeft_, frameTop_,
                             static_cast<unsigned>(w()), static_cast<unsigned>(h()), 0, fl_visual->depth,
                             InputOutput, fl_visual->visual, CWBorderPixel | CWColormap | CWEventMask, &attributes);
  Fl_X* made = Fl_X::set_xid(this, xid);
  label(label(), iconlabel());  // now that it has a window: WM_NAME and _NET_WM_NAME
  SetManagerHints(*this, role, frameLeft_, frameTop_);
  made->set_icons();
}

// Where a manager frames it, the frame's size is guessed from the edges it
// had last, or any window of the program had; what the manager then draws
// is checked once it is known.
void TopLevelWindow::PlaceBeforeMap() {
  static const bool watching =
      (Fl::add_system_handler(FramedEvent, nullptr), Fl::add_system_handler(DrawnOnMap, nullptr), true);
  (void)watching;
  Edges guess;
  if (ManagerRuns()) {
    if (edgesKnown_)
      guess = edges_;
    else if (lastEdges.known)
      guess = {lastEdges.left, lastEdges.right, lastEdges.top, lastEdges.bottom};
    placeOnceFramed_ = true;
  }
  wantedLeft_ = frameLeft_;
  wantedTop_ = frameTop_;
  TBounds frame{frameLeft_, frameTop_, w() + guess.left + guess.right, h() + guess.top + guess.bottom};
  TBounds kept = KeptOnWorkArea(frame, WorkAreaAround(frame));
  frameLeft_ = kept.left;
  frameTop_ = kept.top;
}

void TopLevelWindow::KeepOnWorkArea() {
  if (!shown()) return;
  const bool framing = placeOnceFramed_;
  placeOnceFramed_ = false;
  ScreenFrame now = FrameOf(*this);
  if (ManagerRuns() && now.leftEdge + now.rightEdge + now.topEdge + now.bottomEdge > 0) {
    edges_ = {now.leftEdge, now.rightEdge, now.topEdge, now.bottomEdge};
    edgesKnown_ = true;
    lastEdges = {now.leftEdge, now.rightEdge, now.topEdge, now.bottomEdge, true};
  }
  TBounds frame{now.left, now.top, now.width, now.height};
  // Framed as it was shown: kept from where it was to stand, with the edges
  // it really has, not the ones guessed.
  TBounds from = framing ? TBounds{wantedLeft_, wantedTop_, now.width, now.height} : frame;
  TBounds kept = KeptOnWorkArea(from, WorkAreaAround(from));
  // The frame's corner, as the window's size hints tell the manager.
  if (kept.left != frame.left || kept.top != frame.top) XMoveWindow(fl_display, fl_xid(this), kept.left, kept.top);
}

void TopLevelWindow::show() {
  if (shown()) {
    Fl_Double_Window::show();  // raises it, and restores it if minimised
    return;
  }
  OpenDisplay();
  PlaceBeforeMap();
  CreateUnmapped();
  XMapWindow(fl_display, fl_xid(this));
  set_visible();
  int event = Fl::e_number;
  handle(Fl::e_number = FL_SHOW);
  Fl::e_number = event;
  redraw();
}

void TopLevelWindow::hide() {
  if (shown()) {
    ScreenFrame frame = FrameOf(*this);
    frameLeft_ = frame.left;
    frameTop_ = frame.top;
  }
  Fl_Double_Window::hide();
}

void TopLevelWindow::SetClientSize(int width, int height) {
  if (width == w() && height == h()) return;
  if (!shown()) {
    size(width, height);
    return;
  }
  ScreenFrame frame = FrameOf(*this);
  // FLTK resizes the window and its back buffer, and sends the manager size
  // hints and functions of its own, which offer resizing, minimising and
  // maximising: the window's own follow at once, as the manager reads them.
  Fl_Double_Window::resize(x(), y(), width, height);
  SetSizeHints(*this, width, height, frame.left, frame.top);
  SetFunctionHints(*this);
  redraw();
  KeepOnWorkArea();
}

void WaitUntilExposed(Fl_Window& window) {
  while (window.shown() && Fl_X::i(&window)->wait_for_expose) Fl::wait();
}

}  // namespace fltk_backend
