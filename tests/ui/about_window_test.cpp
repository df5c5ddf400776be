// The About window: modeless, shown by the help button, hidden by OK or its
// close box, never destroyed before the program ends.
#include "program_fixture.h"

#include <algorithm>

namespace quirandel_test {
namespace {

// Shown, and in front and active, as it comes up: a person answers it then.
bool AboutShown() {
  // Both flags come from one view, so the window has to be visible and active at the same moment.
  return Eventually([] {
    WindowView view = ViewOf(*Form2);
    return view.visible && view.active;
  });
}
bool AboutHidden() { return Eventually([] { return !ViewOf(*Form2).visible; }); }

TEST(AboutWindow, HelpShowsItWithTheTextInFrontAndActive) {
  RunProgram([] {
    // Without this, a window that was already showing would pass for one opened by the click.
    ASSERT_FALSE(ViewOf(*Form2).visible);
    Click(*Form1->help);
    ASSERT_TRUE(AboutShown());
    WindowView view = ViewOf(*Form2);
    EXPECT_EQ(view.title, "A proposito...");
    EXPECT_EQ(view.client.width, DisplayScaled(388));
    EXPECT_EQ(view.client.height, DisplayScaled(389));
    EXPECT_TRUE(view.toolWindow);
    EXPECT_FALSE(view.resizable);
    EXPECT_TRUE(Eventually([] { return ViewOf(*Form2).active; }));
    EXPECT_EQ(ShownText(*Form2->StaticText1), Utf8(AboutText));

    MoveForm(*Form2, {640, 100});  // it opens over the help button
    Click(*Form1->help);
    // Two forms are the right count even before the second click is handled, so the test waits
    // first; otherwise a second About window that came up late would be missed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Application->Forms().size(), 2u) << "one About window";
    EXPECT_TRUE(Eventually([] { return ViewOf(*Form2).active; }));
    EXPECT_EQ(ShownText(*Form2->StaticText1), Utf8(AboutText));
  });
}

TEST(AboutWindow, OkAndTheCloseBoxHideItWithoutEndingTheProgram) {
  RunProgram([] {
    Click(*Form1->help);
    ASSERT_TRUE(AboutShown());
    Click(*Form2->SpeedButton1);
    EXPECT_TRUE(AboutHidden());
    // Hiding the active About window has to hand activation back to the main one, not leave the
    // program without an active window.
    EXPECT_TRUE(Eventually([] { return ViewOf(*Form1).active; }));

    Click(*Form1->help);
    ASSERT_TRUE(AboutShown());
    RequestClose(*Form2);
    EXPECT_TRUE(AboutHidden());
    EXPECT_TRUE(ViewOf(*Form1).visible);
    EXPECT_TRUE(Eventually([] { return ViewOf(*Form1).active; }));

    // From couplet 1 the first alternative leads to 2, so this shows that the main window still
    // handles clicks after both ways of closing.
    Click(*Form1->bc1);
    EXPECT_TRUE(Shows(2)) << "the program goes on";
  });
}

TEST(AboutWindow, ReopensWhereItWasLeft) {
  RunProgram([] {
    Click(*Form1->help);
    ASSERT_TRUE(AboutShown());
    MoveForm(*Form2, {500, 300});
    // The move has to be seen on the screen before the window is hidden, or the test could not
    // tell a forgotten position from a move that had not yet happened. The position is that of the
    // client area's corner, in screen pixels.
    ASSERT_TRUE(Eventually([] {
      ScreenRect r = ViewOf(*Form2).client;
      return r.left == 500 && r.top == 300;
    }));
    Click(*Form2->SpeedButton1);
    ASSERT_TRUE(AboutHidden());
    Click(*Form1->help);
    ASSERT_TRUE(AboutShown());
    ScreenRect r = ViewOf(*Form2).client;
    EXPECT_EQ(r.left, 500);
    EXPECT_EQ(r.top, 300);
  });
}

TEST(AboutWindow, TheKeyCanBeWalkedBesideItAndTheAnnouncementDisablesIt) {
  RunProgram([] {
    Click(*Form1->help);
    ASSERT_TRUE(AboutShown());
    MoveForm(*Form2, {640, 100});  // it opens over the choose buttons
    // An ASSERT that fails inside Choose returns only from Choose; the macro makes it end this
    // walk too.
    ASSERT_NO_FATAL_FAILURE(Choose({1, 1, 1, 2}));  // 1 -> 2 -> 3 -> 4 -> francisci
    ASSERT_TRUE(OpenMessageBox());
    EXPECT_EQ(OpenMessageBox()->text, "Lithops Zandor francisci");
    EXPECT_FALSE(ViewOf(*Form2).acceptsInput);
    Click(*Form2->SpeedButton1);
    // The click should change nothing, so there is no event to wait for; the pause gives a click
    // that was wrongly accepted time to hide the window.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(ViewOf(*Form2).visible) << "its OK button takes no click while the box is open";

    Dismiss(Dismissal::Ok);
    ASSERT_TRUE(BoxIsClosed());
    EXPECT_TRUE(Eventually([] { return ViewOf(*Form2).acceptsInput; }));
    EXPECT_TRUE(Shows(1));
  });
}

TEST(AboutWindow, EveryLineOfItsTextShowsWhole) {
  RunProgram([] {
    TextLayout layout = LayoutOf(*Form2->StaticText1, AboutText);
    EXPECT_LE(layout.textHeight, layout.areaHeight);
    EXPECT_LE(layout.widestLine, layout.areaWidth);
  });
}

TEST(AboutWindow, QuitWithItOpenEndsTheProgram) {
  // An ASSERT that fails in the lambda leaves only the lambda, so the exit status is kept here and
  // checked after the run.
  int status = RunProgram([] {
    Click(*Form1->help);
    ASSERT_TRUE(AboutShown());
    MoveForm(*Form2, {640, 100});  // it opens over the quit button
    Click(*Form1->close);
    // Quitting has to take both windows off the screen, not just the one whose button was clicked.
    EXPECT_TRUE(Eventually([] { return !ViewOf(*Form1).visible && !ViewOf(*Form2).visible; }));
  });
  EXPECT_EQ(status, 0);
}

// However small the screen is for the scale: the windows stand on the work
// area as far as they can, and the part of the About window's OK on the
// screen takes a click.
TEST(AboutWindow, StandsOnTheWorkAreaWithItsOkWithinReach) {
  RunProgram([] {
    const ScreenRect work = WorkArea();
    auto onWorkArea = [&](const TForm& form) { return OnWorkArea(FrameRectOnScreen(form), work); };
    EXPECT_TRUE(Eventually([&] { return onWorkArea(*Form1); }))
        << "main window " << Described(FrameRectOnScreen(*Form1)) << ", work area " << Described(work);
    Click(*Form1->help);
    ASSERT_TRUE(AboutShown());
    EXPECT_TRUE(Eventually([&] { return onWorkArea(*Form2); }))
        << "About window " << Described(FrameRectOnScreen(*Form2)) << ", work area " << Described(work);
    SaveScreenshot(work, ScreenshotPath("about-window-on-the-work-area"));
    ScreenRect ok = Intersection(RectOnScreen(*Form2->SpeedButton1), work);
    ASSERT_GE(ok.height, DisplayScaled(8)) << "OK " << Described(RectOnScreen(*Form2->SpeedButton1));
    Click(ok.Centre());
    EXPECT_TRUE(AboutHidden());
  });
}

}  // namespace
}  // namespace quirandel_test
