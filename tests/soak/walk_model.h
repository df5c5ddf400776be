#pragma once

// What the program should show after each thing the user does, worked out
// from the key's published table alone: a second, independent account of
// the walk, the announcement, the About window and which window is active.

#include <optional>
#include <string>

#include "vcl/testing.h"

namespace quirandel_soak {

using vcl::testing::ScreenPoint;

enum class Window { None, Main, About, Box };

// What lies under the pointer where the user presses.
enum class Spot {
  Choice1, Choice2, Restart, Help, MainBlank,  // the main window
  Quit,       // its quit button, which would end the session
  AboutOk, AboutBlank,                         // the About window
  BoxOk, BoxCancel, BoxBlank,                  // the announcement
  Frame,      // a title bar or border (a form's or the box's), where the window system draws one
  Elsewhere,  // none of the program's windows
};

Window WindowOf(Spot spot);

struct Announcement {
  std::string text, title;
};

struct ModelState {
  int couplet = 1;
  std::optional<Announcement> box;
  bool aboutShown = false;
  ScreenPoint aboutAt;  // its client area's corner, where it shows
  bool aboutInFront = true;  // of the main window, where they overlap
  Window active = Window::Main;
  Window activeBeforeBox = Window::Main;
};

class WalkModel {
public:
  // aboutOwned: the About window belongs to the main one and stays in front
  // of it (X11); otherwise both belong to the application, and the one
  // activated comes to the front (Windows).
  explicit WalkModel(bool aboutOwned) : aboutOwned_(aboutOwned) {}

  const ModelState& State() const { return state_; }

  // A left press and release on the spot.
  void Click(Spot spot);
  // A screen reader's use of a button's default action: what its click does,
  // without activating the window first. Refused (false) where no click
  // could reach it: while the announcement is open, or on a hidden window.
  bool Act(Spot button);
  // Any other press: a right click, or a left press released away from where
  // it went down. Either only activates the window.
  void Press(Spot spot);
  // Escape or Return, in the window that has the focus: either closes the
  // announcement; the forms have no keyboard command.
  void Key();
  // The announcement's close box, or the About window's.
  void CloseBox();
  void CloseAbout();
  // Also where the window system first shows it, once seen.
  void MoveAbout(ScreenPoint clientAt);

private:
  void Activate(Window window);
  void Use(Spot spot);
  void Choose(int alternative);
  void Dismiss();

  bool aboutOwned_;
  ModelState state_;
};

}  // namespace quirandel_soak
