// In the About window each glossary term stands apart from its definition:
// the text after every TAB starts at least a fifth of a line's height (a
// space of the face, 3 pixels at 96 DPI) past the text before it, where the
// pane says it draws them and on the screen. CTest runs it at each DPI with
// the line breaks.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <sstream>

#include "program_fixture.h"

namespace quirandel_test {
namespace {

// The pane's text area on the screen, as the layout measures it.
ScreenRect TextArea(const TStaticText& pane, const TextLayout& layout) {
  ScreenRect outer = RectOnScreen(pane);
  const int edge = (outer.width - layout.areaWidth) / 2;
  return {outer.left + edge, outer.top + edge, layout.areaWidth, layout.areaHeight};
}

// One line of the pane as the screen shows it: which columns hold ink, any
// pixel other than the pane's own colour.
class ShownLine {
public:
  ShownLine(const ScreenRect& area, int top, int height) : width_(area.width) {
    std::vector<std::uint32_t> pixels = ScreenPixels({area.left, area.top + top, area.width, height});
    // The lines end well above the area's foot: its last pixel is the pane's colour.
    const std::uint32_t face = ScreenPixels({area.left + area.width - 1, area.top + area.height - 1, 1, 1}).front();
    ink_.assign(static_cast<std::size_t>(width_), false);
    for (std::size_t i = 0; i < pixels.size(); ++i)
      if (pixels[i] != face) ink_[i % static_cast<std::size_t>(width_)] = true;
  }

  bool InkAt(int x) const { return x >= 0 && x < width_ && ink_[static_cast<std::size_t>(x)]; }
  bool InkWithin(int from, int to) const {
    for (int x = from; x < to; ++x)
      if (InkAt(x)) return true;
    return false;
  }
  // The columns without ink on either side of x, x among them: 0 if x holds ink.
  int BlankAround(int x) const {
    if (InkAt(x)) return 0;
    int left = x, right = x;
    while (left > 0 && !InkAt(left - 1)) --left;
    while (right + 1 < width_ && !InkAt(right + 1)) ++right;
    return right - left + 1;
  }

private:
  int width_;
  std::vector<bool> ink_;
};

struct TabGap {
  int line = 0;
  TextLayout::Piece before, after;  // the text before the TAB, the text after it
};

// Each TAB's gap that text follows: from the last piece with text before it.
std::vector<TabGap> TabGaps(const TextLayout& layout) {
  std::vector<TabGap> gaps;
  for (std::size_t i = 0; i < layout.pieces.size(); ++i) {
    const auto& pieces = layout.pieces[i];
    for (std::size_t p = 1; p < pieces.size(); ++p) {
      auto before = std::find_if(pieces.rbegin() + static_cast<long>(pieces.size() - p), pieces.rend(),
                                 [](const TextLayout::Piece& piece) { return piece.right > piece.left; });
      if (pieces[p].right > pieces[p].left && before != pieces.rend())
        gaps.push_back({static_cast<int>(i), *before, pieces[p]});
    }
  }
  return gaps;
}

TEST(PaneLines, EveryGlossaryTermStandsAFifthOfALineBeforeItsDefinition) {
  RunProgram([] {
    Click(*Form1->help);
    ASSERT_TRUE(Eventually([] { return ViewOf(*Form2).visible && ShownText(*Form2->StaticText1) == Utf8(AboutText); }));
    MoveMouse({2, 2});  // no hint over the window
    const TStaticText& pane = *Form2->StaticText1;
    const TextLayout layout = LayoutOf(pane, AboutText);
    const ScreenRect area = TextArea(pane, layout);
    const std::vector<TabGap> gaps = TabGaps(layout);
    EXPECT_EQ(gaps.size(), 5u) << "the five glossary entries, each a term, its TABs and its definition";
    std::ostringstream measured;
    for (const TabGap& gap : gaps) {
      SCOPED_TRACE(layout.lineTexts[static_cast<std::size_t>(gap.line)]);
      const int top = gap.line * layout.lineHeight;
      const int drawnGap = gap.after.left - gap.before.right;
      // Both pieces on the screen where the layout puts them: ink just inside
      // the term's end and the definition's start (once the window is drawn),
      // and none between them.
      ASSERT_TRUE(Eventually([&] {
        ShownLine shown(area, top, layout.lineHeight);
        return shown.InkWithin(gap.before.right - layout.lineHeight / 2, gap.before.right) &&
               shown.InkWithin(gap.after.left, gap.after.left + layout.lineHeight / 2);
      })) << "the line drawn where the layout puts it";
      ShownLine shown(area, top, layout.lineHeight);
      EXPECT_FALSE(shown.InkWithin(gap.before.right, gap.after.left)) << "ink in the gap";
      const int blank = shown.BlankAround(gap.after.left - 1);
      measured << " " << drawnGap << " (" << blank << " blank)";
      EXPECT_GE(drawnGap * 5, layout.lineHeight) << "gap " << drawnGap << " px, line " << layout.lineHeight << " px";
      EXPECT_GE(blank * 5, layout.lineHeight) << "blank columns " << blank << ", line " << layout.lineHeight << " px";
    }
    std::cout << "TAB gaps at " << DisplayScaled(96) << " DPI, lines of " << layout.lineHeight << " px:"
              << measured.str() << "\n";
    SaveScreenshot(area, ScreenshotPath("about-text"));
  });
}

}  // namespace
}  // namespace quirandel_test
