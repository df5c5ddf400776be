#pragma once

#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <optional>
#include <string>
#include <vector>

#include "vcl/description.h"
#include "vcl/fltk/top_level_window.h"

namespace fltk_backend {

// Puts on the unmapped window everything a window manager reads when it maps
// it: fixed size, the frame's place, title bar with move and close only, the
// window's type, owner and state, class, input and user time.
void SetManagerHints(Fl_Window& window, const WindowRole& role, int frameLeft, int frameTop);

// The fixed client size and the frame's place, as the manager reads them.
void SetSizeHints(Fl_Window& window, int width, int height, int frameLeft, int frameTop);
// Title bar and border, with move and close only.
void SetFunctionHints(Fl_Window& window);

// Whether a window manager that follows the desktop conventions runs.
bool ManagerRuns();

// The window's frame on the screen (the client area where no manager frames it).
struct ScreenFrame {
  int left = 0, top = 0, width = 0, height = 0;
  int leftEdge = 0, rightEdge = 0, topEdge = 0, bottomEdge = 0;  // around the client area
};
ScreenFrame FrameOf(Fl_Window& window);

// Where windows may stand on the screen that the frame lies mostly on: that
// screen, less what the desktop keeps for its panels where a manager says so
// (_NET_WORKAREA).
TBounds WorkAreaAround(const TBounds& frame);

// What the window manager was told, read back from the window's properties.
struct WindowHints {
  bool resizable = true;
  bool minimizeBox = true;
  bool maximizeBox = true;
  bool toolWindow = false;
};
WindowHints ReadWindowHints(Fl_Window& window);

// A window's property, read on any connection: an atom list as names
// (_NET_WM_STATE...), or up to `count` 32-bit numbers of the given type.
std::vector<std::string> ReadAtoms(Display* display, Window window, const char* property);
std::vector<unsigned long> ReadLongs(Display* display, Window window, Atom property, Atom type, long count);
// Up to `maxBytes` of an 8-bit property (a string, XSETTINGS' block); nothing
// where it is missing or of another type (AnyPropertyType takes any).
std::optional<std::string> ReadBytes(Display* display, Window window, Atom property, Atom type, long maxBytes);

}  // namespace fltk_backend
