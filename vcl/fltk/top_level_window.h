#pragma once

#include <FL/Fl_Double_Window.H>

namespace fltk_backend {

// What a top-level window is to the window manager.
enum class WindowKind { Normal, Utility, Dialog };

struct WindowRole {
  WindowKind kind = WindowKind::Normal;
  Fl_Window* owner = nullptr;  // the window it stays above and is minimised with
  bool modal = false;
  bool inTaskbar = true;
};

// A top-level window that a window manager sees whole from the start: every
// property it reads at map time is on the X window before the first map, and
// the position given is the frame's outer corner, as on Windows (without a
// manager there is no frame, and the client area goes there).
class TopLevelWindow : public Fl_Double_Window {
public:
  TopLevelWindow(int frameLeft, int frameTop, int width, int height, WindowRole role = {});

  void show() override;
  // Remembers where the frame was, so that the window shows there again.
  void hide() override;

  // A new fixed client size, shown or hidden; the top-left corner stays
  // where it is, as when Windows moves a window to another DPI.
  void SetClientSize(int width, int height);

  WindowRole role;

private:
  void CreateUnmapped();
  int frameLeft_, frameTop_;
};

// Waits until the window has first been drawn, or is hidden again: FLTK's own
// wait_for_expose() waits for ever once input already on its way (a quick
// click on the window's OK button) has hidden it.
void WaitUntilExposed(Fl_Window& window);

}  // namespace fltk_backend
