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
// manager there is no frame, and the client area goes there). Whenever it is
// shown or changes size it stands whole on the work area of its screen:
// where it was (its designed place, or where the user left it) if it fits
// there, otherwise moved as little as it takes.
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

  // Moves the shown window whole onto the work area, if it is not, or, once
  // framed, to where its place before it was shown keeps it there.
  void KeepOnWorkArea();

private:
  void CreateUnmapped();
  void PlaceBeforeMap();
  int frameLeft_, frameTop_;
  // Its frame's edges as the manager last drew them; where it was to stand
  // before it was kept on the work area, and whether that was done with
  // edges that the manager has yet to draw.
  struct Edges {
    int left = 0, right = 0, top = 0, bottom = 0;
  };
  Edges edges_;
  bool edgesKnown_ = false;
  int wantedLeft_ = 0, wantedTop_ = 0;
  bool placeOnceFramed_ = false;
  friend int FramedEvent(void* event, void*);
};

// Waits until the window has first been drawn, or is hidden again: FLTK's own
// wait_for_expose() waits for ever once input already on its way (a quick
// click on the window's OK button) has hidden it.
void WaitUntilExposed(Fl_Window& window);

}  // namespace fltk_backend
