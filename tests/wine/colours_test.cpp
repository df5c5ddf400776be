// The user's colours on every window: those the prefix states as the program
// starts, and a change made while it runs (SetSysColors in its own process,
// which sends every window WM_SYSCOLORCHANGE). Wine answers
// SPI_GETHIGHCONTRAST with high contrast off and cannot turn it on, so the
// high-contrast drawing is held by the unit tests of the colours alone.
#include <windows.h>
#undef MessageBox  // the form layer's own

#include <gtest/gtest.h>

#include "colour_scheme.h"

namespace quirandel_test {
namespace {

TEST(ColoursFromThePrefix, EveryWindowTakesTheSchemeAsItStarts) {
  RunProgram([] {
    ASSERT_EQ(Hex(ReadOnUi<std::uint32_t>([] { return Rgb(GetSysColor(COLOR_BTNFACE)); })), Hex(kContrast.face))
        << "the prefix states the scheme (see tests/wine/CMakeLists.txt)";
    ASSERT_TRUE(Shows(1));
    std::string amiss;
    EXPECT_TRUE(Eventually([&] { return MainWindowIn(kContrast, amiss); })) << amiss;
    Click(*Form1->help);
    Require(Eventually([] { return ViewOf(*Form2).visible; }), "the About window");
    EXPECT_TRUE(Eventually([&] { return AboutWindowIn(kContrast, amiss); })) << amiss;
  });
}

TEST(ColourChange, EveryWindowIsDrawnAgainInTheNewColours) {
  RunProgram([] {
    const Scheme classic = ReadOnUi<Scheme>(SystemScheme);
    ASSERT_EQ(Hex(classic.face), "C0C0C0") << "the tests' prefix states the classic colours";
    ASSERT_TRUE(Shows(1));
    std::string amiss;
    ASSERT_TRUE(Eventually([&] { return MainWindowIn(classic, amiss); })) << "before: " << amiss;
    // The About window made and hidden again, then a box open over the main window.
    Click(*Form1->help);
    Require(Eventually([] { return ViewOf(*Form2).visible; }), "the About window");
    Click(*Form2->SpeedButton1);
    Require(Eventually([] { return !ViewOf(*Form2).visible; }), "the About window hidden");
    ASSERT_NO_FATAL_FAILURE(Choose({1, 1, 1, 1}));
    Require(BoxIsOpen(), "the announcement");
    const MessageBoxView box = *OpenMessageBox();
    const ScreenRect ok = box.buttonRects.front();
    const ScreenPoint boxFace{ok.left - 3, ok.top + ok.height / 2};
    ASSERT_EQ(Hex(PixelAt(boxFace.x, boxFace.y)), "C0C0C0");

    ASSERT_TRUE(SetScheme(kContrast));
    EXPECT_TRUE(Eventually([&] { return PixelAt(boxFace.x, boxFace.y) == kContrast.face; }))
        << "the box's face: " << Hex(PixelAt(boxFace.x, boxFace.y));
    EXPECT_TRUE(Eventually([&] { return MainWindowIn(kContrast, amiss); })) << "below the box: " << amiss;
    Dismiss(Dismissal::Ok);
    Require(BoxIsClosed(), "the announcement closed");
    Click(*Form1->help);
    Require(Eventually([] { return ViewOf(*Form2).visible; }), "the About window again");
    EXPECT_TRUE(Eventually([&] { return AboutWindowIn(kContrast, amiss); })) << amiss;

    ASSERT_TRUE(SetScheme(classic));
    EXPECT_TRUE(Eventually([&] { return AboutWindowIn(classic, amiss); })) << "back: " << amiss;
    Click(*Form2->SpeedButton1);  // it stands over the main window
    Require(Eventually([] { return !ViewOf(*Form2).visible; }), "the About window hidden again");
    EXPECT_TRUE(Eventually([&] { return MainWindowIn(classic, amiss); })) << "back: " << amiss;
  });
}

}  // namespace
}  // namespace quirandel_test
