// A form moved to a screen of another DPI (the system sends it
// WM_DPICHANGED): it takes the suggested rectangle and lays out its controls,
// font and glyphs again at the new scale.
#include <windows.h>
#undef MessageBox  // the form layer's own

#include <gtest/gtest.h>

#include "../ui/pixel_art.h"
#include "key/key_table.h"
#include "resources/glyph_play.xpm"
#include "ui/app.h"
#include "ui/main_window.h"
#include "vcl/testing.h"

namespace quirandel_test {
namespace {

using namespace vcl::testing;

TEST(DpiChange, TheMainWindowTakesTheSuggestedRectangleAndScalesItsControls) {
  RunWithUser(RunQuirandel, [] {
    ASSERT_EQ(DisplayScaled(100), 100) << "the test starts at 96 DPI";
    HWND window = FindWindowW(L"QuirandelForm", L"Quirandel By Pomeletto");
    ASSERT_TRUE(window);
    RECT before{};
    GetWindowRect(window, &before);
    RECT client{};
    GetClientRect(window, &client);
    // Twice the client area, in the same frame.
    RECT suggested{before.left, before.top, before.right + client.right, before.bottom + client.bottom};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));

    RECT after{};
    GetWindowRect(window, &after);
    EXPECT_TRUE(EqualRect(&after, &suggested));
    ScreenRect area = ClientRectOnScreen(*Form1);
    EXPECT_EQ(area.width, 2 * 299);
    EXPECT_EQ(area.height, 2 * 206);
    for (const auto& control : Form1->Controls()) {
      SCOPED_TRACE(control->Name());
      ScreenRect r = RectOnScreen(*control);
      TBounds design = control->DesignBounds();
      EXPECT_EQ(r.left - area.left, 2 * design.left);
      EXPECT_EQ(r.top - area.top, 2 * design.top);
      EXPECT_EQ(r.width, 2 * design.width);
      EXPECT_EQ(r.height, 2 * design.height);
    }
    ScreenRect bc1 = RectOnScreen(*Form1->bc1);
    EXPECT_TRUE(Eventually([&] {
      return GlyphPixelsAmiss(ScreenPixels(bc1), bc1.width, bc1.height, ReadArt(glyph_play_xpm), 2, 2) == 0;
    })) << "the glyph doubled, once repainted";
    for (int n = 1; n <= kCoupletCount; ++n) {
      for (const char* text : {GetCouplet(n)->text1, GetCouplet(n)->text2}) {
        TextLayout layout = LayoutOf(*Form1->char1, text);
        EXPECT_LE(layout.lines, 4) << text;
        EXPECT_LE(layout.widestLine, layout.areaWidth) << text;
        EXPECT_LE(layout.textHeight, layout.areaHeight) << text;
      }
    }
  });
}

// The rectangle the system suggests keeps the window's corner, and at the
// new scale it reaches past the work area's bottom right: the window is
// moved onto the work area as little as it takes.
TEST(DpiChange, ASuggestedRectanglePastTheWorkAreaIsMovedOntoIt) {
  RunWithUser(RunQuirandel, [] {
    HWND window = FindWindowW(L"QuirandelForm", L"Quirandel By Pomeletto");
    ASSERT_TRUE(window);
    RECT before{}, client{}, work{};
    GetWindowRect(window, &before);
    GetClientRect(window, &client);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const LONG width = before.right - before.left + client.right, height = before.bottom - before.top + client.bottom;
    RECT suggested{work.right - width / 2, work.bottom - height / 2, 0, 0};
    suggested.right = suggested.left + width;
    suggested.bottom = suggested.top + height;
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));

    RECT after{};
    GetWindowRect(window, &after);
    EXPECT_EQ(after.right, work.right);
    EXPECT_EQ(after.bottom, work.bottom);
    EXPECT_EQ(after.right - after.left, width) << "the suggested size";
    EXPECT_EQ(after.bottom - after.top, height);
    Click(*Form1->bc1);
    EXPECT_TRUE(Eventually([] { return currentCouplet == 2; })) << "its buttons answer where it now is";
  });
}

}  // namespace
}  // namespace quirandel_test
