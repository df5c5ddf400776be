#include "tests/fuzz/program_states.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/program_thread.h"
#include "ui/main_window.h"
#include "ui/uAbout.h"
#include "vcl/fltk/message_box.h"
#include "vcl/fltk/native.h"

namespace fuzzing {

namespace {

using fltk_backend::CurrentBox;

struct Look {
  bool box = false, about = false, minimised = false, mainShown = false;
};

bool Iconic() {
  Fl_Window& window = *Form1->native().window;
  if (!window.shown()) return false;
  Atom wmState = XInternAtom(fl_display, "WM_STATE", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool iconic = false;
  if (XGetWindowProperty(fl_display, fl_xid(&window), wmState, 0, 2, False, wmState, &type, &format, &count, &after,
                         &data) == Success && data && format == 32 && count > 0)
    iconic = reinterpret_cast<long*>(data)[0] == IconicState;
  if (data) XFree(data);
  return iconic;
}

Look LookNow() {
  Look look;
  OnProgram([&] {
    look = {CurrentBox() != nullptr, Form2->Visible(), Iconic(), Form1->Visible() && Form1->native().window->shown()};
  });
  return look;
}

// Waits, through the program's loop, until `holds` is true of what it shows.
bool Reach(bool (*holds)(const Look&), std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + bound;
  while (!holds(LookNow()))
    if (std::chrono::steady_clock::now() > deadline) return false;
  return true;
}

void MustReach(bool (*holds)(const Look&), const char* what) {
  if (Reach(holds)) return;
  std::fprintf(stderr, "fuzz harness: the program did not reach %s\n", what);
  std::abort();
}

// The walk that opens the box runs from the loop, as a click does: the box's
// own loop then runs inside it, and the steps inside that.
bool walking = false;

void WalkToAnnouncement(void*) {
  for (int clicks = 0; walking && !CurrentBox() && clicks < 100; ++clicks) Form1->bc1->Click();
  walking = false;
}

// Whether a window manager runs, which alone minimises a window.
bool WindowManagerRuns() {
  bool runs = false;
  OnProgram([&] {
    Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", True);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    runs = check != None &&
           XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), check, 0, 1, False, XA_WINDOW, &type,
                              &format, &count, &after, &data) == Success && count == 1;
    if (data) XFree(data);
  });
  return runs;
}

}  // namespace

void EnterState(ProgramState state) {
  const bool box = state == ProgramState::Box || state == ProgramState::BoxOverAbout;
  const bool about = state == ProgramState::About || state == ProgramState::BoxOverAbout ||
                     state == ProgramState::MinimisedWithAbout;
  static const bool windowManager = WindowManagerRuns();
  const bool minimised =
      windowManager && (state == ProgramState::Minimised || state == ProgramState::MinimisedWithAbout);
  // The program's own quit button ends its loop, which starts again: the
  // main form is shown anew first.
  MustReach([](const Look& l) { return l.mainShown; }, "a shown main form");
  Look now = LookNow();
  if (now.box && (!box || now.about != about)) {
    OnProgram([] {
      walking = false;
      if (fltk_backend::OpenBox* open = CurrentBox()) open->buttons.back()->do_callback();  // Annulla
    });
    MustReach([](const Look& l) { return !l.box; }, "a closed box");
  }
  // A manager takes a request only for a window it manages already: one
  // shown again a moment ago may not be yet. Minimise and restore are asked
  // again until done.
  for (int asked = 0; !minimised && LookNow().minimised; ++asked) {
    if (asked == 10) MustReach([](const Look& l) { return !l.minimised; }, "a restored main form");
    OnProgram([] { Form1->Show(); });
    Reach([](const Look& l) { return !l.minimised; }, std::chrono::seconds(1));
  }
  if (LookNow().about != about) {
    OnProgram([about] {
      if (about) Form1->help->Click();
      else Form2->SpeedButton1->Click();
    });
  }
  if (box && !LookNow().box) {
    OnProgram([] {
      walking = true;
      Fl::add_timeout(0.0, WalkToAnnouncement);
    });
    MustReach([](const Look& l) { return l.box; }, "an open box");
    OnProgram([] { walking = false; });
  }
  for (int asked = 0; minimised && !LookNow().minimised; ++asked) {
    if (asked == 10) MustReach([](const Look& l) { return l.minimised; }, "a minimised main form");
    OnProgram([] { Form1->native().window->iconize(); });
    Reach([](const Look& l) { return l.minimised; }, std::chrono::seconds(1));
  }
}

}  // namespace fuzzing
