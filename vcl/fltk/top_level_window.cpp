// FLTK's window record, Fl_X, is only declared in full for its internals.
#define FL_INTERNALS
#include "vcl/fltk/top_level_window.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include "vcl/fltk/native.h"
#include "vcl/fltk/window_hints.h"

namespace fltk_backend {

namespace {

// The events FLTK asks of its own top-level windows.
constexpr long kTopLevelEvents = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                                 KeymapStateMask | FocusChangeMask | ButtonPressMask | ButtonReleaseMask |
                                 EnterWindowMask | LeaveWindowMask | PropertyChangeMask | PointerMotionMask;

}  // namespace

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

void TopLevelWindow::show() {
  if (shown()) {
    Fl_Double_Window::show();  // raises it, and restores it if minimised
    return;
  }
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
}

void WaitUntilExposed(Fl_Window& window) {
  while (window.shown() && Fl_X::i(&window)->wait_for_expose) Fl::wait();
}

}  // namespace fltk_backend
