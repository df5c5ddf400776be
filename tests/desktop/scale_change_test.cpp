// The desktop changes its scale or its text size while the program runs: the
// settings daemon rewrites what it states (QUIRANDEL_SET_DESKTOP_DPI names the
// command that makes this desktop's daemon state a DPI), and every window
// takes the new scale at once, keeping its top-left corner, whether shown or
// hidden, the announcement included; the key then walks on as before.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../ui/pixel_art.h"
#include "../ui/program_fixture.h"
#include "resources/glyph_play.xpm"
#include "resources/glyph_play_150.xpm"
#include "vcl/fltk/testing/desktop.h"

namespace quirandel_test {
namespace {

using namespace vcl::testing::desktop;

int At(int dpi, int designPixels) { return (designPixels * dpi + 48) / 96; }

int StartingDpi() {
  const char* stated = std::getenv("QUIRANDEL_DESKTOP_DPI");
  return stated ? std::atoi(stated) : 96;
}

// As the desktop's own settings change it; with no daemon named, as xrdb does.
void SetDesktopDpi(int dpi) {
  const char* command = std::getenv("QUIRANDEL_SET_DESKTOP_DPI");
  if (!command) return StateXftDpi(dpi);
  const std::string line = std::string(command) + " " + std::to_string(dpi);
  ASSERT_EQ(std::system(line.c_str()), 0) << line;
}

// The client area as the X server has it, not as the program believes.
ScreenRect ServerClient(const TForm& form) { return View(WindowOf(form)).client; }

bool SizedFor(const TForm& form, int dpi) {
  const TFormSettings& settings = form.Settings();
  ScreenRect client = ServerClient(form);
  return client.width == At(dpi, settings.clientWidth) && client.height == At(dpi, settings.clientHeight);
}

// Every key text and the About text, line by line, as the panes break them.
using Lines = std::map<std::string, std::vector<std::string>>;
Lines PaneLines() {
  Lines lines;
  for (int n = 1; n <= kCoupletCount; ++n)
    for (const char* text : {GetCouplet(n)->text1, GetCouplet(n)->text2})
      lines[text] = LayoutOf(*Form1->char1, text).lineTexts;
  lines[AboutText] = LayoutOf(*Form2->StaticText1, AboutText).lineTexts;
  return lines;
}

void ExpectLaidOutAt(int dpi, const Lines& linesAt96) {
  EXPECT_EQ(DisplayScaled(96), dpi) << "the scale the desktop states";
  for (const TForm* form : {static_cast<const TForm*>(Form1), static_cast<const TForm*>(Form2)}) {
    for (const auto& control : form->Controls()) {
      SCOPED_TRACE(control->Name());
      const TBounds& b = control->DesignBounds();
      if (b.width == 0) continue;  // a pane across the whole window
      // Read together, once the manager has moved the window within its
      // redrawn frame.
      ScreenRect client, r;
      EXPECT_TRUE(Eventually([&] {
        client = ClientRectOnScreen(*form);
        r = RectOnScreen(*control);
        return r.left - client.left == At(dpi, b.left) && r.top - client.top == At(dpi, b.top);
      })) << "the control's offset in the client area, at " << dpi << " DPI";
      EXPECT_EQ(r.left - client.left, At(dpi, b.left));
      EXPECT_EQ(r.top - client.top, At(dpi, b.top));
      EXPECT_EQ(r.width, At(dpi, b.width));
      EXPECT_EQ(r.height, At(dpi, b.height));
    }
  }
  WindowView view = ViewOf(*Form1);
  EXPECT_FALSE(view.resizable || view.minimizeBox || view.maximizeBox) << "fixed, with move and close only";
  EXPECT_EQ(PaneLines(), linesAt96) << "every text breaks where it breaks at 96 DPI";
  for (int n = 1; n <= kCoupletCount; ++n) {
    for (const char* text : {GetCouplet(n)->text1, GetCouplet(n)->text2}) {
      TextLayout layout = LayoutOf(*Form1->char1, text);
      EXPECT_LE(layout.widestLine, layout.areaWidth) << text;
      EXPECT_LE(layout.textHeight, layout.areaHeight) << text;
    }
  }
  const int percent = At(dpi, 100);
  PixelArt art = ReadArt(percent >= 150 && percent < 200 ? glyph_play_150_xpm : glyph_play_xpm);
  ScreenRect bc1;
  EXPECT_TRUE(Eventually([&] {
    bc1 = RectOnScreen(*Form1->bc1);
    return GlyphPixelsAmiss(ScreenPixels(bc1), bc1.width, bc1.height, art, 2, percent >= 200 ? 2 : 1) == 0;
  })) << "the glyph at " << percent << " %";
}

ScreenPoint TopLeft(const ScreenRect& r) { return {r.left, r.top}; }

// Once the manager has framed the window anew: a desktop scales the text of its
// title bars too, and a manager redraws them, and moves the window within its
// frame, in its own time.
testing::AssertionResult FrameStandsAt(const std::function<std::optional<ScreenRect>()>& frame, ScreenPoint corner) {
  std::optional<ScreenRect> last;
  if (Eventually([&] { return (last = frame()) && TopLeft(*last) == corner; })) return testing::AssertionSuccess();
  testing::AssertionResult failure = testing::AssertionFailure();
  if (last) failure << "the frame's corner at " << last->left << "," << last->top << ", ";
  return failure << "not at " << corner.x << "," << corner.y;
}

testing::AssertionResult FrameStandsAt(const TForm& form, ScreenPoint corner) {
  return FrameStandsAt([&] { return std::optional<ScreenRect>(FrameRectOnScreen(form)); }, corner);
}

// The main and About windows' frames, with a margin, for a picture.
ScreenRect BothFrames() {
  ScreenRect a = FrameRectOnScreen(*Form1), b = FrameRectOnScreen(*Form2);
  const int left = std::min(a.left, b.left) - 6, top = std::min(a.top, b.top) - 6;
  const int right = std::max(a.left + a.width, b.left + b.width) + 6;
  const int bottom = std::max(a.top + a.height, b.top + b.height) + 6;
  return {left, top, right - left, bottom - top};
}

TEST(ScaleChange, EveryWindowFollowsTheDesktopWithTheAboutWindowShown) {
  RunProgram([] {
    ASSERT_EQ(StartingDpi(), 96) << "the change starts from 100 %";
    ASSERT_TRUE(Shows(1));
    Click(*Form1->help);
    ASSERT_TRUE(Eventually([] { return ViewOf(*Form2).visible; }));
    // Below the main window, so that neither covers the other as both grow.
    ScreenRect mainFrame = FrameRectOnScreen(*Form1);
    ScreenRect aboutFrame = FrameRectOnScreen(*Form2);
    ScreenRect aboutClient = ClientRectOnScreen(*Form2);
    MoveForm(*Form2, {mainFrame.left + aboutClient.left - aboutFrame.left,
                      mainFrame.top + 2 * mainFrame.height + aboutClient.top - aboutFrame.top + 20});
    const Lines linesAt96 = PaneLines();
    const ScreenPoint mainCorner = TopLeft(FrameRectOnScreen(*Form1));
    const ScreenPoint aboutCorner = TopLeft(FrameRectOnScreen(*Form2));
    ExpectLaidOutAt(96, linesAt96);
    SaveScreenshot(BothFrames(), ScreenshotPath("scale-change-before-96dpi"));

    for (int dpi : {192, 120}) {
      SCOPED_TRACE(testing::Message() << dpi << " DPI");
      ASSERT_NO_FATAL_FAILURE(SetDesktopDpi(dpi));
      ASSERT_TRUE(Eventually([&] { return SizedFor(*Form1, dpi) && SizedFor(*Form2, dpi); }))
          << "main " << ServerClient(*Form1).width << "x" << ServerClient(*Form1).height << ", About "
          << ServerClient(*Form2).width << "x" << ServerClient(*Form2).height;
      EXPECT_TRUE(ViewOf(*Form2).visible);
      EXPECT_TRUE(FrameStandsAt(*Form1, mainCorner));
      EXPECT_TRUE(FrameStandsAt(*Form2, aboutCorner));
      ExpectLaidOutAt(dpi, linesAt96);
      SaveScreenshot(BothFrames(), ScreenshotPath("scale-change-after-" + std::to_string(dpi) + "dpi"));
    }

    ASSERT_NO_FATAL_FAILURE(Choose({1, 1, 1, 1}));  // 1 -> 2 -> 3 -> 4 -> localis, at 120 DPI
    std::optional<MessageBoxView> box = OpenMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, "Lithops Identificato");
    EXPECT_EQ(box->text, "Lithops Zandor localis");
    Dismiss(Dismissal::Ok);
    EXPECT_TRUE(Shows(1));
    ASSERT_NO_FATAL_FAILURE(SetDesktopDpi(96));
    EXPECT_TRUE(Eventually([] { return SizedFor(*Form1, 96) && SizedFor(*Form2, 96); }));
  });
}

TEST(ScaleChange, AnOpenAnnouncementFollowsAndStillAnswers) {
  RunProgram([] {
    ASSERT_NO_FATAL_FAILURE(Choose({1, 1, 1, 1}));  // 1 -> 2 -> 3 -> 4 -> localis
    // Where the manager has placed it: it is then in front and active (under
    // mutter 48 a box just shown can still stand at the screen's corner).
    ASSERT_TRUE(Eventually([] { return OpenMessageBox() && OpenMessageBox()->active; }));
    std::optional<MessageBoxView> before = OpenMessageBox();
    ASSERT_TRUE(before);
    const ScreenPoint corner = TopLeft(before->frame);

    for (int dpi : {192, 120}) {
      SCOPED_TRACE(testing::Message() << dpi << " DPI");
      ASSERT_NO_FATAL_FAILURE(SetDesktopDpi(dpi));
      ASSERT_TRUE(Eventually([&] {
        std::optional<MessageBoxView> box = OpenMessageBox();
        return box && box->buttonRects.size() == 2 && box->buttonRects[0].width == At(dpi, 75) &&
               box->buttonRects[0].height == At(dpi, 23) && SizedFor(*Form1, dpi);
      }));
      std::optional<MessageBoxView> box = OpenMessageBox();
      ASSERT_TRUE(box);
      EXPECT_TRUE(FrameStandsAt([] {
        std::optional<MessageBoxView> shown = OpenMessageBox();
        return shown ? std::optional<ScreenRect>(shown->frame) : std::nullopt;
      }, corner));
      EXPECT_EQ(box->text, "Lithops Zandor localis");
      EXPECT_EQ(box->buttons, before->buttons);
      EXPECT_TRUE(ShowsCouplet(4));
      EXPECT_FALSE(ViewOf(*Form1).acceptsInput) << "still modal";
      if (dpi == 192) SaveScreenshot(box->frame, ScreenshotPath("scale-change-after-192dpi-announcement"));
    }
    Dismiss(Dismissal::Ok);
    ASSERT_TRUE(BoxIsClosed());
    EXPECT_TRUE(Shows(1));
    ASSERT_NO_FATAL_FAILURE(Choose({2, 2, 1}));  // 1 -> 17 -> 24 -> optica var.rubra, at 120 DPI
    EXPECT_EQ(OpenMessageBox()->text, "Lithops Zandor optica var.rubra");
    Dismiss(Dismissal::Ok);
    ASSERT_TRUE(BoxIsClosed());
    ASSERT_NO_FATAL_FAILURE(SetDesktopDpi(96));
    EXPECT_TRUE(Eventually([] { return SizedFor(*Form1, 96); }));
  });
}

TEST(ScaleChange, TheHiddenAboutWindowShowsAtTheNewScaleWhereItWas) {
  RunProgram([] {
    Click(*Form1->help);
    ASSERT_TRUE(Eventually([] { return ViewOf(*Form2).visible && ViewOf(*Form2).active; }));
    const ScreenPoint corner = TopLeft(FrameRectOnScreen(*Form2));
    Click(*Form2->SpeedButton1);
    ASSERT_TRUE(Eventually([] { return !ViewOf(*Form2).visible; }));

    ASSERT_NO_FATAL_FAILURE(SetDesktopDpi(144));
    ASSERT_TRUE(Eventually([] { return SizedFor(*Form1, 144); }));
    Click(*Form1->help);
    ASSERT_TRUE(Eventually([] { return ViewOf(*Form2).visible && SizedFor(*Form2, 144); }));
    // Placed by the manager once it is in front and active.
    ASSERT_TRUE(Eventually([] { return ViewOf(*Form2).active; }));
    EXPECT_TRUE(FrameStandsAt(*Form2, corner));
    ScreenRect ok = RectOnScreen(*Form2->SpeedButton1);
    EXPECT_EQ(ok.width, At(144, Form2->SpeedButton1->DesignBounds().width));
    Click(*Form2->SpeedButton1);
    EXPECT_TRUE(Eventually([] { return !ViewOf(*Form2).visible; })) << "its OK answers where it now is";
    ASSERT_NO_FATAL_FAILURE(SetDesktopDpi(96));
    EXPECT_TRUE(Eventually([] { return SizedFor(*Form1, 96); }));
  });
}

// On a laptop's screen (1366x768): the About window at its place fits at
// 100 %, and at 175 % would reach below the screen's bottom edge. It moves up
// onto the work area as it grows, its OK takes a click there, and it shows
// again where it then stood.
TEST(SmallScreenScaleChange, TheGrownAboutWindowMovesOntoTheWorkAreaAndItsOkAnswers) {
  RunProgram([] {
    ASSERT_EQ(StartingDpi(), 96) << "the change starts from 100 %";
    const ScreenRect work = WorkArea();
    Click(*Form1->help);
    ASSERT_TRUE(Eventually([] { return ViewOf(*Form2).visible && ViewOf(*Form2).active; }));
    const ScreenRect before = FrameRectOnScreen(*Form2);
    ASSERT_TRUE(OnWorkArea(before, work));
    ASSERT_GT(before.top + At(168, Form2->Settings().clientHeight), work.top + work.height)
        << "a screen this test cannot show the move on";

    ASSERT_NO_FATAL_FAILURE(SetDesktopDpi(168));
    ASSERT_TRUE(Eventually([] { return SizedFor(*Form2, 168) && SizedFor(*Form1, 168); }));
    ScreenRect after;
    EXPECT_TRUE(Eventually([&] { return OnWorkArea(after = FrameRectOnScreen(*Form2), work); }))
        << "About window " << Described(after) << ", work area " << Described(work);
    EXPECT_EQ(after.left, before.left) << "moved no more than it takes";
    EXPECT_EQ(after.top + after.height, work.top + work.height) << "moved no more than it takes";
    EXPECT_TRUE(OnWorkArea(FrameRectOnScreen(*Form1), work));
    SaveScreenshot(work, ScreenshotPath("small-screen-after-168dpi"));
    Click(*Form2->SpeedButton1);
    ASSERT_TRUE(Eventually([] { return !ViewOf(*Form2).visible; }));
    Click(*Form1->help);
    EXPECT_TRUE(FrameStandsAt(*Form2, TopLeft(after)));
  });
}

// A hint shown as the scale changes goes with the old scale: it was drawn at
// the old size, beside a control that the new layout has moved away.
TEST(ScaleChange, AShownHintGoesWithTheOldScale) {
  RunProgram([] {
    Hover(*Form1->help);
    ASSERT_TRUE(Eventually([] { return VisibleTooltip() == std::optional<std::string>("A proposito..."); }));
    ASSERT_NO_FATAL_FAILURE(SetDesktopDpi(192));
    ASSERT_TRUE(Eventually([] { return SizedFor(*Form1, 192); }));
    EXPECT_TRUE(Eventually([] { return !VisibleTooltip(); }));
    Hover(*Form1->help);
    EXPECT_TRUE(Eventually([] { return VisibleTooltip() == std::optional<std::string>("A proposito..."); }))
        << "shown again where the control now is";
    ASSERT_NO_FATAL_FAILURE(SetDesktopDpi(96));
    EXPECT_TRUE(Eventually([] { return SizedFor(*Form1, 96); }));
  });
}

// Started on a desktop that states its scale: every window, the announcement
// included, at that scale, as the X server has them.
TEST(StartingScale, EveryWindowAndTheAnnouncementStandAtTheDesktopsScale) {
  // A layout smaller than designed helps nobody: below 96 it stays at 96.
  const int dpi = std::max(96, StartingDpi());
  RunProgram([dpi] {
    EXPECT_EQ(DisplayScaled(96), dpi);
    EXPECT_TRUE(Eventually([dpi] { return SizedFor(*Form1, dpi); }));
    Click(*Form1->help);
    EXPECT_TRUE(Eventually([dpi] { return ViewOf(*Form2).visible && SizedFor(*Form2, dpi); }));
    // Pressed as a person answers it: once it is in front and active.
    ASSERT_TRUE(Eventually([] { return ViewOf(*Form2).active; }));
    Click(*Form2->SpeedButton1);
    ASSERT_TRUE(Eventually([] { return !ViewOf(*Form2).visible; }));
    ASSERT_NO_FATAL_FAILURE(Choose({1, 1, 1, 1}));  // 1 -> 2 -> 3 -> 4 -> localis
    std::optional<MessageBoxView> box = OpenMessageBox();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->buttonRects.size(), 2u);
    for (const ScreenRect& button : box->buttonRects) {
      EXPECT_EQ(button.width, At(dpi, 75));
      EXPECT_EQ(button.height, At(dpi, 23));
    }
    EXPECT_EQ(box->text, "Lithops Zandor localis");
    Dismiss(Dismissal::Ok);
    EXPECT_TRUE(Shows(1));
  });
}

// A click on a button as the scale changes presses that button, once: sent
// before the program has seen the change, it was aimed at the old layout;
// held through it, it is released on the button it was pressed on.
TEST(ScaleChange, AClickAsTheScaleChangesPressesTheButtonUnderThePointer) {
  const struct Row {
    ClickAcross how;
    int dpi;
  } rows[] = {
      {ClickAcross::SentBehindTheChange, 192}, {ClickAcross::SentBehindTheChange, 120},
      {ClickAcross::HeldThroughTheChange, 192}, {ClickAcross::HeldThroughTheChange, 96},
  };
  RunProgram([&] {
    const int stated = StatedXftDpi();
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "to " << row.dpi << " DPI, "
                                      << (row.how == ClickAcross::SentBehindTheChange ? "sent behind" : "held"));
      ASSERT_TRUE(Shows(1));
      // The pointer on the button once the screen shows it there, as a
      // person's is before the click.
      Hover(*Form1->bc1);
      ScreenRect bc1 = RectOnScreen(*Form1->bc1);
      ClickAcrossScaleChange(row.dpi, bc1.Centre(), row.how);
      ASSERT_TRUE(Eventually([&] { return SizedFor(*Form1, row.dpi); }));
      EXPECT_TRUE(Shows(2)) << "one choice of the first alternative";
      EXPECT_FALSE(OpenMessageBox().has_value());
      Click(*Form1->start);
    }
    StateXftDpi(stated);
  });
}

}  // namespace
}  // namespace quirandel_test
