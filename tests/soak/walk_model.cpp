#include "walk_model.h"

#include <stdexcept>

#include "key/key_table.h"

namespace quirandel_soak {

Window WindowOf(Spot spot) {
  switch (spot) {
    case Spot::Choice1:
    case Spot::Choice2:
    case Spot::Restart:
    case Spot::Help:
    case Spot::MainBlank:
    case Spot::Quit: return Window::Main;
    case Spot::AboutOk:
    case Spot::AboutBlank: return Window::About;
    case Spot::BoxOk:
    case Spot::BoxCancel:
    case Spot::BoxBlank: return Window::Box;
    case Spot::Frame:
    case Spot::Elsewhere: break;
  }
  return Window::None;
}

// While the announcement is open it is the only window that takes input.
void WalkModel::Activate(Window window) {
  if (state_.box || window == Window::None) return;
  state_.active = window;
  if (!aboutOwned_) state_.aboutInFront = window == Window::About;
}

void WalkModel::Click(Spot spot) {
  if (state_.box) {
    if (spot == Spot::BoxOk || spot == Spot::BoxCancel) Dismiss();
    return;
  }
  Activate(WindowOf(spot));
  Use(spot);
}

bool WalkModel::Act(Spot button) {
  if (state_.box || (WindowOf(button) == Window::About && !state_.aboutShown)) return false;
  Use(button);
  return true;
}

// What a button does once pressed; elsewhere nothing.
void WalkModel::Use(Spot spot) {
  switch (spot) {
    case Spot::Choice1: Choose(1); break;
    case Spot::Choice2: Choose(2); break;
    case Spot::Restart: state_.couplet = 1; break;
    case Spot::Help:
      state_.aboutShown = true;
      Activate(Window::About);
      break;
    case Spot::AboutOk: CloseAbout(); break;
    default: break;
  }
}

void WalkModel::Press(Spot spot) { Activate(WindowOf(spot)); }

void WalkModel::Choose(int alternative) {
  const Outcome* outcome = GetOutcome(state_.couplet, alternative);
  if (!outcome) throw std::logic_error("the key has no such alternative");
  if (!outcome->IsSpecies()) {
    state_.couplet = outcome->next;
    return;
  }
  // The deciding couplet stays on screen behind the box.
  state_.box = Announcement{std::string("Lithops Zandor ") + outcome->species, "Lithops Identificato"};
  state_.activeBeforeBox = state_.active;
  state_.active = Window::Box;
}

// However it is closed, the box ends the identification: back to couplet 1,
// in the window that was active before it.
void WalkModel::Dismiss() {
  state_.box.reset();
  state_.couplet = 1;
  Activate(state_.activeBeforeBox);
}

void WalkModel::Key() {
  if (state_.box && state_.active == Window::Box) Dismiss();
}

void WalkModel::CloseBox() {
  if (state_.box) Dismiss();
}

void WalkModel::CloseAbout() {
  if (state_.box || !state_.aboutShown) return;
  state_.aboutShown = false;
  if (state_.active == Window::About) Activate(Window::Main);
}

void WalkModel::MoveAbout(ScreenPoint clientAt) { state_.aboutAt = clientAt; }

}  // namespace quirandel_soak
