// The monitors as the program finds them, where a desktop has two side by
// side on one X screen (RandR's monitors, as xrandr --setmonitor states
// them), and a change of the screen while the program runs. A window is kept
// whole on the monitor it stands mostly on: the About window, designed to
// straddle x = 640, moves onto the left one.
#include <cstdlib>
#include <string>
#include <vector>

#include <FL/Fl.H>

#include "../ui/program_fixture.h"

namespace quirandel_test {
namespace {

// Two monitors of 640 x 1024 on the test desktop's 1280 x 1024 screen.
constexpr const char* kSplit =
    "xrandr --setmonitor left 640/169x1024/271+0+0 screen && xrandr --setmonitor right 640/169x1024/271+640+0 none";
const std::vector<ScreenRect> kTwoMonitors = {{0, 0, 640, 1024}, {640, 0, 640, 1024}};

void RunShell(const std::string& line) { ASSERT_EQ(std::system(line.c_str()), 0) << line; }

std::vector<ScreenRect> Monitors() {
  return ReadOnUi<std::vector<ScreenRect>>([] {
    std::vector<ScreenRect> monitors(static_cast<std::size_t>(Fl::screen_count()));
    for (std::size_t i = 0; i < monitors.size(); ++i) {
      ScreenRect& m = monitors[i];
      Fl::screen_xywh(m.left, m.top, m.width, m.height, static_cast<int>(i));
    }
    return monitors;
  });
}

std::string Listed(const std::vector<ScreenRect>& monitors) {
  std::string text;
  for (const ScreenRect& m : monitors) text += Described(m) + " ";
  return text;
}

bool Same(const std::vector<ScreenRect>& a, const std::vector<ScreenRect>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Described(a[i]) != Described(b[i])) return false;
  return true;
}

void ExpectAboutWindowOnTheLeftMonitor() {
  Click(*Form1->help);
  ASSERT_TRUE(Eventually([] { return ViewOf(*Form2).visible; }));
  EXPECT_TRUE(Eventually([] { return OnWorkArea(FrameRectOnScreen(*Form2), kTwoMonitors[0]); }))
      << "About window " << Described(FrameRectOnScreen(*Form2));
}

TEST(Monitors, TwoAtStartAreListedAsTheServerHasThem) {
  ASSERT_NO_FATAL_FAILURE(RunShell(kSplit));
  RunProgram([] {
    ASSERT_TRUE(Shows(1));
    EXPECT_TRUE(Same(Monitors(), kTwoMonitors)) << Listed(Monitors());
    ExpectAboutWindowOnTheLeftMonitor();
  });
}

// The screen made smaller while the program runs, as RandR announces a change
// of the screen: Xvfb then lights no monitor (its one mode no longer fits,
// which xrandr reports as its failure), and the screen is listed alone.
TEST(Monitors, AChangeOfTheScreenWhileTheProgramRunsIsFollowed) {
  RunProgram([] {
    ASSERT_TRUE(Shows(1));
    ASSERT_TRUE(Same(Monitors(), {{0, 0, 1280, 1024}})) << Listed(Monitors());
    ASSERT_NO_FATAL_FAILURE(
        RunShell("xrandr --fb 1024x768 2>/dev/null; xdpyinfo | grep -q 'dimensions: *1024x768 pixels'"));
    std::vector<ScreenRect> seen;
    EXPECT_TRUE(Eventually([&] { return Same(seen = Monitors(), {{0, 0, 1024, 768}}); })) << Listed(seen);
  });
}

}  // namespace
}  // namespace quirandel_test
