#pragma once

#include <FL/Fl_Window.H>

namespace fltk_backend {

// Tells the window manager: a title bar with a close box only, no resizing,
// minimising or maximising; a tool window is a utility window.
void SetWindowHints(Fl_Window& window, bool toolWindow);

// What the window manager was told, read back from the window's properties.
struct WindowHints {
  bool resizable = true;
  bool minimizeBox = true;
  bool maximizeBox = true;
  bool toolWindow = false;
};
WindowHints ReadWindowHints(Fl_Window& window);

}  // namespace fltk_backend
