// Pictures of the windows for the README, taken as the program runs.
#include "program_fixture.h"

#include <algorithm>

namespace quirandel_test {
namespace {

// The window with its frame, where the window system draws one, and a margin.
ScreenRect Around(const ScreenRect& frame) {
  constexpr int kMargin = 6;
  return {frame.left - kMargin, frame.top - kMargin, frame.width + 2 * kMargin, frame.height + 2 * kMargin};
}

ScreenRect Union(const ScreenRect& a, const ScreenRect& b) {
  int left = std::min(a.left, b.left), top = std::min(a.top, b.top);
  int right = std::max(a.left + a.width, b.left + b.width), bottom = std::max(a.top + a.height, b.top + b.height);
  return {left, top, right - left, bottom - top};
}

TEST(Screenshots, MainWindowAnnouncementAndAboutWindow) {
  RunProgram([] {
    MoveMouse({2, 2});
    ASSERT_TRUE(Shows(1));
    SaveScreenshot(Around(FrameRectOnScreen(*Form1)), ScreenshotPath("main-window"));

    ASSERT_NO_FATAL_FAILURE(Choose({1, 1, 1, 1}));
    ASSERT_TRUE(BoxIsOpen());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a compositing manager draws it a little later
    SaveScreenshot(Union(Around(FrameRectOnScreen(*Form1)), Around(OpenMessageBox()->frame)),
                   ScreenshotPath("announcement"));
    Dismiss(Dismissal::Ok);
    ASSERT_TRUE(BoxIsClosed());

    Click(*Form1->help);
    ASSERT_TRUE(Eventually([] { return ViewOf(*Form2).visible; }));
    MoveMouse({2, 2});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SaveScreenshot(Around(FrameRectOnScreen(*Form2)), ScreenshotPath("about-window"));
  });
}

}  // namespace
}  // namespace quirandel_test
