#pragma once

// The colours the Linux tests state and expect, and the windows' checks by
// their pixels: the face, the panes' edges and text, the buttons' bevels and
// glyphs, the About window and an open announcement.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../ui/pixel_art.h"
#include "../ui/program_fixture.h"
#include "resources/glyph_help.xpm"
#include "resources/glyph_ok.xpm"
#include "resources/glyph_play.xpm"
#include "resources/glyph_start.xpm"
#include "resources/glyph_stop.xpm"
#include "vcl/common/glyph_colours.h"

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

inline std::string Hex(std::uint32_t c) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", c);
  return text;
}

inline std::uint32_t PixelAt(int x, int y) { return ScreenPixels({x, y, 1, 1})[0]; }

inline PixelArt ArtIn(const char* const* xpm, const Scheme& s) {
  const ButtonColours buttons{s.text, s.shadow, s.face, s.highlight, 0x808080, s.highContrast};
  return Recoloured(ReadArt(xpm), [&](std::uint32_t c) { return GlyphColour(c, buttons); });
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

// The text of a pane or of the About window: on the face, in the text's
// colour, and nothing else.
inline void CheckText(const ScreenRect& r, int edge, const Scheme& s, const std::string& name, std::string& amiss) {
  const std::vector<std::uint32_t> pixels = ScreenPixels({r.left + edge, r.top + edge, r.width - 2 * edge, r.height - 2 * edge});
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

inline void CheckButton(const TSpeedButton& button, const char* const* art, const Scheme& s, std::string& amiss) {
  const ScreenRect r = RectOnScreen(button);
  const std::string name = button.Name();
  if (PixelAt(r.left, r.top) != s.highlight || PixelAt(r.left + r.width - 1, r.top + r.height - 1) != s.darkShadow ||
      PixelAt(r.left + r.width - 2, r.top + r.height - 2) != s.shadow)
    amiss += name + "'s bevel; ";
  if (GlyphPixelsAmiss(ScreenPixels(r), r.width, r.height, ArtIn(art, s), 2, 1, s.face))
    amiss += name + "'s glyph; ";
}

// The main window in the scheme; `ownEdges` false where FLTK's own edges are
// expected (the classic colours: the panes' and the box's buttons').
inline bool MainWindowIn(const Scheme& s, std::string& amiss, bool ownEdges = true) {
  amiss.clear();
  const ScreenRect client = ClientRectOnScreen(*Form1);
  if (std::uint32_t face = PixelAt(client.left + 3, client.top + 3); face != s.face) amiss += "face " + Hex(face) + "; ";
  for (TStaticText* pane : {Form1->char1, Form1->char2}) {
    const ScreenRect r = RectOnScreen(*pane);
    if (ownEdges && (PixelAt(r.left, r.top) != s.shadow || PixelAt(r.left + r.width - 1, r.top + r.height - 1) != s.highlight))
      amiss += std::string(pane->Name()) + "'s edge; ";
    CheckText(r, 1, s, pane->Name(), amiss);
  }
  CheckButton(*Form1->bc1, glyph_play_xpm, s, amiss);
  CheckButton(*Form1->bc2, glyph_play_xpm, s, amiss);
  CheckButton(*Form1->start, glyph_start_xpm, s, amiss);
  CheckButton(*Form1->close, glyph_stop_xpm, s, amiss);
  CheckButton(*Form1->help, glyph_help_xpm, s, amiss);
  return amiss.empty();
}

// The About window's face, text and OK (its glyph beside its caption).
inline bool AboutWindowIn(const Scheme& s, std::string& amiss) {
  amiss.clear();
  const ScreenRect ok = RectOnScreen(*Form2->SpeedButton1);
  if (!ShowsArt(ScreenPixels(ok), ok.width, ok.height, ArtIn(glyph_ok_xpm, s), 1)) amiss += "OK's glyph; ";
  if (PixelAt(ok.left + 3, ok.top + 3) != s.face) amiss += "OK's face; ";
  const ScreenRect client = ClientRectOnScreen(*Form2);
  if (PixelAt(client.left + 2, client.top + client.height - 2) != s.face)
    amiss += "face " + Hex(PixelAt(client.left + 2, client.top + client.height - 2)) + "; ";
  CheckText(RectOnScreen(*Form2->StaticText1), 1, s, "the text", amiss);
  return amiss.empty();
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
  CheckText({ok.left, ok.top - ok.height * 3 / 2, ok.width, ok.height * 3 / 2}, 0, s, "the text", amiss);
  return amiss.empty();
}

}  // namespace quirandel_test
