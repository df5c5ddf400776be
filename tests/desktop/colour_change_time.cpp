// How long the program takes to follow a change of the desktop's colours on
// Linux (not a test: nothing is asserted). KDE's Breeze Dark stated in the X
// resources and taken off again N times (argument; 40 unless told), written
// to the root window's RESOURCE_MANAGER in one request as xrdb writes it, the
// main window and the About window shown side by side. For each change: the
// time until both windows are read back from the screen wholly in the new
// colours (glyphs, face, text, edges), read back over and over, each look one
// read of both windows (a ScreenSnapshot), and how long the last look took; and the program's own part, its reading of the
// desktop's settings and every window drawn again, the server done with the
// drawing, on its own thread (the other colours put in force, then the
// desktop's again). Medians, quartiles and maxima.
//   cmake/test-desktop.sh xrdb 96 build/linux/tests/desktop/colour_change_time [N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

// gtest before Xlib, whose None is a macro.
#include "colour_checks.h"
#include "../ui/change_times.h"

#include <FL/x.H>
#include <X11/Xatom.h>

#include "vcl/fltk/desktop_colours.h"
#include "vcl/fltk/native.h"
#include "vcl/fltk/testing/x11.h"

namespace {

using namespace quirandel_test;

bool BothIn(const Scheme& s, bool ownEdges) {
  std::string amiss;
  return MainWindowIn(s, amiss, ownEdges) && AboutWindowIn(s, amiss);
}

void StateResources(const std::string& resources) {
  Display* display = vcl::testing::UserDisplay();
  XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "RESOURCE_MANAGER", False), XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  const int changes = argc > 1 ? std::atoi(argv[1]) : 40;
  int status = 1;
  RunProgram([&] {
    StateResources("Xft.dpi:\t96\n");
    if (!Shows(1)) return;
    Click(*Form1->help);
    if (!Eventually([] { return ViewOf(*Form2).visible; })) return;
    // Beside the main window, not over it.
    const ScreenRect main = FrameRectOnScreen(*Form1);
    MoveForm(*Form2, {main.left + main.width + 20, ClientRectOnScreen(*Form2).top});
    if (!Eventually([] { return BothIn(kClassic, false); })) return;
    // Each look reads both windows from the screen in one go.
    const ScreenRect both = Bounds(main, FrameRectOnScreen(*Form2));
    Sightings sightings;
    std::vector<double> handled;
    for (int i = 0; i < changes; ++i) {
      const bool dark = i % 2 == 0;
      const Clock::time_point start = Clock::now();
      StateResources(dark ? std::string("Xft.dpi:\t96\n") + kBreezeDarkResources : "Xft.dpi:\t96\n");
      const Scheme& now = dark ? kBreezeDark : kClassic;
      const auto shown = [&] {
        vcl::testing::ScreenSnapshot moment(both);
        return BothIn(now, dark);
      };
      if (!sightings.LookUntil(shown, start, kPatience)) return;
      // The program's own part: the other colours put in force and every
      // window drawn, the server done with it; then the desktop's again.
      handled.push_back(ReadOnUi<double>([] {
        using namespace fltk_backend;
        const DesktopColours stated = Colours();
        const Clock::time_point begin = Clock::now();
        SetColours(stated.classic ? ColoursFor(std::nullopt, false, kBreezeDark.face, kBreezeDark.text) : DesktopColours{});
        RecolourApplication();
        XSync(fl_display, False);
        const double took = Ms(Clock::now() - begin);
        SetColours(stated);
        RecolourApplication();
        return took;
      }));
    }
    sightings.ReportThem();
    Report("the program's answer, every window drawn", handled);
    status = 0;
  });
  return status;
}
