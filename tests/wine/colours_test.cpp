// The user's colours on every window: those the prefix states as the program
// starts, and a change made while it runs (SetSysColors in its own process,
// which sends every window WM_SYSCOLORCHANGE). Wine answers
// SPI_GETHIGHCONTRAST with high contrast off and cannot turn it on, so the
// high-contrast drawing is held by the unit tests of the colours alone.
#include <windows.h>
#undef MessageBox  // the form layer's own

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "../ui/pixel_art.h"
#include "../ui/program_fixture.h"
#include "resources/glyph_help.xpm"
#include "resources/glyph_ok.xpm"
#include "resources/glyph_play.xpm"
#include "resources/glyph_start.xpm"
#include "resources/glyph_stop.xpm"
#include "vcl/common/glyph_colours.h"

namespace quirandel_test {
namespace {

// A contrast scheme: white text on a black face, every 3D colour its own.
// The same as colour_tests_from_the_prefix states in tests/wine/CMakeLists.txt.
struct Scheme {
  std::uint32_t face, text, windowText, shadow, highlight, light, darkShadow;
};
constexpr Scheme kContrast{0x000000, 0xFFFFFF, 0xFFFFFF, 0x00A000, 0xFFFF00, 0x0000FF, 0xFF00FF};

COLORREF Ref(std::uint32_t rgb) { return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); }
std::uint32_t Rgb(COLORREF c) { return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

const int kElements[] = {COLOR_BTNFACE,       COLOR_BTNTEXT, COLOR_WINDOWTEXT,  COLOR_BTNSHADOW,
                         COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT, COLOR_3DDKSHADOW};

// What the system states now, in the order of kElements.
Scheme SystemScheme() {
  std::uint32_t c[7];
  for (int i = 0; i < 7; ++i) c[i] = Rgb(GetSysColor(kElements[i]));
  return {c[0], c[1], c[2], c[3], c[4], c[5], c[6]};
}

void SetScheme(const Scheme& s) {
  const COLORREF values[] = {Ref(s.face),   Ref(s.text),  Ref(s.windowText), Ref(s.shadow),
                             Ref(s.highlight), Ref(s.light), Ref(s.darkShadow)};
  ASSERT_TRUE(SetSysColors(7, kElements, values));
}

ButtonColours ButtonsIn(const Scheme& s) {
  return {s.text, s.shadow, s.face, s.highlight, Rgb(GetSysColor(COLOR_GRAYTEXT)), false};
}

PixelArt ArtIn(const char* const* xpm, const Scheme& s) {
  const ButtonColours buttons = ButtonsIn(s);
  return Recoloured(ReadArt(xpm), [&](std::uint32_t c) { return GlyphColour(c, buttons); });
}

std::string Hex(std::uint32_t c) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", c);
  return text;
}

std::uint32_t PixelAt(int x, int y) { return ScreenPixels({x, y, 1, 1})[0]; }

// Every part of the main window in the scheme: its face, the panes' text and
// sunken edges, the buttons' bevels and their glyphs in the scheme's colours.
bool MainWindowIn(const Scheme& s, std::string& amiss) {
  amiss.clear();
  const ScreenRect client = ClientRectOnScreen(*Form1);
  if (std::uint32_t face = PixelAt(client.left + 3, client.top + 3); face != s.face) amiss += "face " + Hex(face) + "; ";
  for (TStaticText* pane : {Form1->char1, Form1->char2}) {
    const ScreenRect r = RectOnScreen(*pane);
    if (PixelAt(r.left, r.top) != s.shadow || PixelAt(r.left + r.width - 1, r.top + r.height - 1) != s.highlight)
      amiss += std::string(pane->Name()) + "'s edge; ";
    const ScreenRect inside{r.left + 1, r.top + 1, r.width - 2, r.height - 2};
    const std::vector<std::uint32_t> pixels = ScreenPixels(inside);
    const std::set<std::uint32_t> drawn(pixels.begin(), pixels.end());
    if (drawn != std::set<std::uint32_t>{s.face, s.windowText}) amiss += std::string(pane->Name()) + "'s text; ";
  }
  struct Button {
    TSpeedButton* button;
    const char* const* art;
  };
  for (const Button& b : {Button{Form1->bc1, glyph_play_xpm}, Button{Form1->bc2, glyph_play_xpm},
                          Button{Form1->start, glyph_start_xpm}, Button{Form1->close, glyph_stop_xpm},
                          Button{Form1->help, glyph_help_xpm}}) {
    const ScreenRect r = RectOnScreen(*b.button);
    if (PixelAt(r.left + r.width - 1, r.top + r.height - 1) != s.darkShadow ||
        PixelAt(r.left + r.width - 2, r.top + r.height - 2) != s.shadow)
      amiss += std::string(b.button->Name()) + "'s bevel; ";
    if (GlyphPixelsAmiss(ScreenPixels(r), r.width, r.height, ArtIn(b.art, s), 2, 1, s.face))
      amiss += std::string(b.button->Name()) + "'s glyph; ";
  }
  return amiss.empty();
}

// The About window's face, text and OK (its glyph beside its caption).
bool AboutWindowIn(const Scheme& s, std::string& amiss) {
  amiss.clear();
  const ScreenRect ok = RectOnScreen(*Form2->SpeedButton1);
  if (!ShowsArt(ScreenPixels(ok), ok.width, ok.height, ArtIn(glyph_ok_xpm, s), 1)) amiss += "OK's glyph; ";
  if (PixelAt(ok.left + 3, ok.top + 3) != s.face) amiss += "OK's face; ";
  const ScreenRect text = RectOnScreen(*Form2->StaticText1);
  const std::vector<std::uint32_t> pixels = ScreenPixels({text.left + 1, text.top + 1, text.width - 2, text.height - 2});
  if (std::set<std::uint32_t>(pixels.begin(), pixels.end()) != std::set<std::uint32_t>{s.face, s.windowText})
    amiss += "text; ";
  return amiss.empty();
}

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

    ASSERT_NO_FATAL_FAILURE(SetScheme(kContrast));
    EXPECT_TRUE(Eventually([&] { return PixelAt(boxFace.x, boxFace.y) == kContrast.face; }))
        << "the box's face: " << Hex(PixelAt(boxFace.x, boxFace.y));
    EXPECT_TRUE(Eventually([&] { return MainWindowIn(kContrast, amiss); })) << "below the box: " << amiss;
    Dismiss(Dismissal::Ok);
    Require(BoxIsClosed(), "the announcement closed");
    Click(*Form1->help);
    Require(Eventually([] { return ViewOf(*Form2).visible; }), "the About window again");
    EXPECT_TRUE(Eventually([&] { return AboutWindowIn(kContrast, amiss); })) << amiss;

    ASSERT_NO_FATAL_FAILURE(SetScheme(classic));
    EXPECT_TRUE(Eventually([&] { return AboutWindowIn(classic, amiss); })) << "back: " << amiss;
    Click(*Form2->SpeedButton1);  // it stands over the main window
    Require(Eventually([] { return !ViewOf(*Form2).visible; }), "the About window hidden again");
    EXPECT_TRUE(Eventually([&] { return MainWindowIn(classic, amiss); })) << "back: " << amiss;
  });
}

}  // namespace
}  // namespace quirandel_test
