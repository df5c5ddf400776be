// How long the program takes to follow a change of the system's colours,
// under Wine (not a test: nothing is asserted). In the program's own process,
// as the tests change them (Wine 8 changes another process's colours only in
// that process): the main window and the About window shown side by side, the
// colours switched between the classic scheme and a contrast one N times
// (argument; 40 unless told). For each change: the time SetSysColors takes,
// which returns once every window has handled WM_SYSCOLORCHANGE (the program
// makes its glyphs again and marks every window to be drawn again); the time
// until both windows are read back from the screen wholly in the new colours
// (glyphs, face, text, edges), read back over and over, each look one read of
// both windows (a ScreenSnapshot), and how much of it came after SetSysColors
// returned; and the time the program's own answer to WM_SYSCOLORCHANGE takes,
// sent to it alone. Medians, quartiles and maxima.
//   wine-test.sh build/win64/wineprefix build/win64/tests/wine/colour_change_time.exe [N]
#include <windows.h>
#undef MessageBox  // the form layer's own

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "colour_scheme.h"
#include "../ui/change_times.h"

namespace {

using namespace quirandel_test;

// Both windows as the scheme draws them, read back from the screen.
bool BothIn(const Scheme& s) {
  std::string amiss;
  return MainWindowIn(s, amiss) && AboutWindowIn(s, amiss);
}

}  // namespace

int main(int argc, char** argv) {
  const int changes = argc > 1 ? std::atoi(argv[1]) : 40;
  int status = 1;
  RunProgram([&] {
    const Scheme classic = ReadOnUi<Scheme>(SystemScheme);
    if (!Shows(1)) return;
    Click(*Form1->help);
    if (!Eventually([] { return ViewOf(*Form2).visible; })) return;
    // Beside the main window, not over it.
    const ScreenRect main = FrameRectOnScreen(*Form1);
    MoveForm(*Form2, {main.left + main.width + 20, ClientRectOnScreen(*Form2).top});
    if (!Eventually([&] { return BothIn(classic); })) return;
    // Each look reads both windows from the screen in one go.
    const ScreenRect both = Bounds(main, FrameRectOnScreen(*Form2));
    Sightings sightings;
    std::vector<double> answered, afterwards, handled;
    for (int i = 0; i < changes; ++i) {
      const Scheme& next = i % 2 ? classic : kContrast;
      const Clock::time_point start = Clock::now();
      if (!SetScheme(next)) return;
      answered.push_back(Ms(Clock::now() - start));
      const auto shown = [&] {
        vcl::testing::ScreenSnapshot moment(both);
        return BothIn(next);
      };
      if (!sightings.LookUntil(shown, start, kPatience)) return;
      afterwards.push_back(sightings.seen.back() - answered.back());
      // The program's own part: its answer to the message alone.
      handled.push_back(ReadOnUi<double>([] {
        HWND application = FindWindowW(L"QuirandelApplication", nullptr);
        const Clock::time_point begin = Clock::now();
        SendMessageW(application, WM_SYSCOLORCHANGE, 0, 0);
        return Ms(Clock::now() - begin);
      }));
    }
    Report("SetSysColors, every window answered", answered);
    sightings.ReportThem();
    Report("of which after SetSysColors returned", afterwards);
    Report("the program's answer to WM_SYSCOLORCHANGE", handled);
    SetScheme(classic);
    status = 0;
  });
  return status;
}
