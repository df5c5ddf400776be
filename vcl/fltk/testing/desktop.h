#pragma once

// What only a desktop with a window manager shows, for the tests that run
// under one: frames, the actions a manager allows, minimising. X11 only.

#include <optional>
#include <string>
#include <vector>

#include "vcl/testing.h"

namespace vcl::testing::desktop {

// A top-level window of the program: a form's, or the open message box's.
struct ManagedWindow {
  unsigned long xid = 0;
};
ManagedWindow WindowOf(const TForm& form);
std::optional<ManagedWindow> BoxWindow();

// The window as the manager and the desktop see it, read from outside.
struct ManagedView {
  ScreenRect frame;  // the client area and the manager's frame edges around it
  ScreenRect client;
  std::vector<std::string> allowedActions;  // _NET_WM_ALLOWED_ACTIONS, e.g. "MOVE"
  std::vector<std::string> state;           // _NET_WM_STATE, e.g. "MODAL"
  std::string type;                         // _NET_WM_WINDOW_TYPE, e.g. "DIALOG"
  std::string instanceName, className;      // WM_CLASS
  unsigned long transientFor = 0;
  bool minimized = false;                   // iconic, by WM_STATE
  bool viewable = false;
};
ManagedView View(ManagedWindow window);

// How wide text is in a font named as fontconfig names it ("sans:bold:size=8"),
// as a manager that draws its titles with Xft draws it.
int TextWidthInFont(const std::string& pattern, const std::string& utf8);

// The running manager's name, and the window it calls active.
std::string ManagerName();
unsigned long ActiveWindow();

// As the title bar's minimise button does; as the task bar does to restore.
void Minimize(ManagedWindow window);
void Restore(ManagedWindow window);

// A panel along the screen's bottom edge, as a desktop's task bar stands: a
// dock window that reserves its height (_NET_WM_STRUT_PARTIAL), which the
// manager leaves out of the work area. Gone with the object.
class BottomPanel {
public:
  explicit BottomPanel(int height);
  ~BottomPanel();
  BottomPanel(const BottomPanel&) = delete;
  BottomPanel& operator=(const BottomPanel&) = delete;

private:
  unsigned long xid_ = 0;
};

// The desktop's scale as KDE and Xfce state it, and as `xrdb -merge` writes
// it: Xft.dpi in the root window's resources, the others kept; 0 removes it.
void StateXftDpi(int dpi);
// What the resources state now, as a whole number; 0 where Xft.dpi is missing.
int StatedXftDpi();

// A left click at `at` while the desktop states a new scale: sent right
// behind the change, before the program can have seen it; or pressed before
// it and released once the program has had it.
enum class ClickAcross { SentBehindTheChange, HeldThroughTheChange };
void ClickAcrossScaleChange(int dpi, ScreenPoint at, ClickAcross how);

}  // namespace vcl::testing::desktop
