// Pictures of the windows for the README, taken as the program runs.
#include "program_fixture.h"

#include <algorithm>

namespace quirandel_test {
namespace {

ScreenRect Around(const ScreenRect& client) {
  constexpr int kMargin = 8;  // room for a frame, where the window system draws one
  return {client.left - kMargin, client.top - 30, client.width + 2 * kMargin, client.height + 30 + kMargin};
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
    SaveScreenshot(Around(ClientRectOnScreen(*Form1)), ScreenshotPath("main-window"));

    ASSERT_NO_FATAL_FAILURE(Choose({1, 1, 1, 1}));
    ASSERT_TRUE(BoxIsOpen());
    SaveScreenshot(Union(Around(ClientRectOnScreen(*Form1)), Around(OpenMessageBox()->frame)),
                   ScreenshotPath("announcement"));
    Dismiss(Dismissal::Ok);
    ASSERT_TRUE(BoxIsClosed());

    Click(*Form1->help);
    ASSERT_TRUE(Eventually([] { return ViewOf(*Form2).visible; }));
    MoveMouse({2, 2});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SaveScreenshot(Around(ClientRectOnScreen(*Form2)), ScreenshotPath("about-window"));
  });
}

}  // namespace
}  // namespace quirandel_test
