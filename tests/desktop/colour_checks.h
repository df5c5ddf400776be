#pragma once

// The colours the Linux tests state and expect, and the windows' checks by
// their pixels: the face, the panes' edges and text, the buttons' bevels and
// glyphs, the About window and an open announcement. What both systems draw
// alike is checked in ../ui/drawn_colours.h; here, the text smoothed as the
// desktop's fonts are, and the box that FLTK draws.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../ui/drawn_colours.h"

namespace quirandel_test {

struct Scheme {
  std::uint32_t face, text, shadow, highlight, darkShadow;
  bool highContrast;
};
// GNOME's, MATE's and Xfce's high contrast: every edge in the text's colour.
constexpr Scheme kHighContrast{0xFFFFFF, 0x000000, 0x000000, 0x000000, 0x000000, true};
constexpr Scheme kHighContrastInverse{0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, true};
// KDE's Breeze Dark as it writes it for programs that are not Qt; the
// shadow a third of the way from its face to black.
constexpr Scheme kBreezeDark{0x31363B, 0xEFF0F1, 0x202427, 0xFFFFFF, 0x000000, false};
constexpr Scheme kClassic{0xC0C0C0, 0x000000, 0x808080, 0xFFFFFF, 0x000000, false};

inline constexpr const char* kBreezeDarkResources = "*background: #31363b\n*foreground: #eff0f1\n";

inline DrawnColours Drawn(const Scheme& s) {
  return {s.face, s.shadow, s.highlight, s.darkShadow,
          {s.text, s.shadow, s.face, s.highlight, 0x808080, s.highContrast}};
}

// Each channel of `c` between the face's and the text's: the text's smoothed
// edges are blends of the two, and nothing else is drawn.
inline bool Blend(std::uint32_t c, const Scheme& s) {
  for (int shift : {16, 8, 0}) {
    const unsigned v = (c >> shift) & 0xFF, a = (s.face >> shift) & 0xFF, b = (s.text >> shift) & 0xFF;
    if (v < std::min(a, b) || v > std::max(a, b)) return false;
  }
  return true;
}

inline bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift : {16, 8, 0}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > 16 || d < -16) return false;
  }
  return true;
}

// The text in `r`: on the face, in the text's colour, and nothing else.
inline void CheckText(const ScreenRect& r, const Scheme& s, const std::string& name, std::string& amiss) {
  const std::vector<std::uint32_t> pixels = ScreenPixels(r);
  const std::set<std::uint32_t> drawn(pixels.begin(), pixels.end());
  // Smoothed, the strokes' cores come within a few steps of the text's colour.
  const bool inked = std::any_of(drawn.begin(), drawn.end(), [&](std::uint32_t c) { return Near(c, s.text); });
  if (!drawn.count(s.face) || !inked) amiss += name + "'s face or text missing; ";
  for (std::uint32_t c : drawn)
    if (!Blend(c, s)) {
      amiss += name + " holds " + Hex(c) + "; ";
      break;
    }
}

inline TextCheck TextIn(const Scheme& s) {
  return [s](const ScreenRect& r, const std::string& name, std::string& amiss) { CheckText(r, s, name, amiss); };
}

// The main window in the scheme; `ownEdges` false where FLTK's own edges are
// expected (the classic colours: the panes' and the box's buttons').
inline bool MainWindowIn(const Scheme& s, std::string& amiss, bool ownEdges = true) {
  return MainWindowDrawnIn(Drawn(s), TextIn(s), amiss, ownEdges);
}

inline bool AboutWindowIn(const Scheme& s, std::string& amiss) {
  return AboutWindowDrawnIn(Drawn(s), TextIn(s), amiss);
}

// The open box's face beside its OK, OK's bevel, and its text above.
inline bool BoxIn(const Scheme& s, std::string& amiss, bool ownEdges = true) {
  amiss.clear();
  std::optional<MessageBoxView> box = OpenMessageBox();
  if (!box) return amiss = "no box", false;
  const ScreenRect ok = box->buttonRects.front();
  if (PixelAt(ok.left - 3, ok.top + ok.height / 2) != s.face) amiss += "face; ";
  if (ownEdges && (PixelAt(ok.left, ok.top) != s.highlight ||
                   PixelAt(ok.left + ok.width - 1, ok.top + ok.height - 1) != s.darkShadow))
    amiss += "OK's bevel; ";
  // The text's line above OK, within the box's client area.
  CheckText({ok.left, ok.top - ok.height * 3 / 2, ok.width, ok.height * 3 / 2}, s, "the text", amiss);
  return amiss.empty();
}

}  // namespace quirandel_test
