#pragma once

// The system's colours as the Windows tests set and expect them: a scheme of
// the colours the program draws in, and the glyphs' art as drawn in it.
#include <windows.h>
#undef MessageBox  // the form layer's own

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "../ui/pixel_art.h"
#include "../ui/program_fixture.h"
#include "resources/glyph_help.xpm"
#include "resources/glyph_ok.xpm"
#include "resources/glyph_play.xpm"
#include "resources/glyph_start.xpm"
#include "resources/glyph_stop.xpm"
#include "vcl/common/glyph_colours.h"

namespace quirandel_test {

// A contrast scheme: white text on a black face, every 3D colour its own.
// The same as colour_tests_from_the_prefix states in tests/wine/CMakeLists.txt.
struct Scheme {
  std::uint32_t face, text, windowText, shadow, highlight, light, darkShadow;
};
constexpr Scheme kContrast{0x000000, 0xFFFFFF, 0xFFFFFF, 0x00A000, 0xFFFF00, 0x0000FF, 0xFF00FF};

inline COLORREF Ref(std::uint32_t rgb) { return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); }
inline std::uint32_t Rgb(COLORREF c) { return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

inline const int kElements[] = {COLOR_BTNFACE,      COLOR_BTNTEXT, COLOR_WINDOWTEXT, COLOR_BTNSHADOW,
                                COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT, COLOR_3DDKSHADOW};

// What the system states now, in the order of kElements.
inline Scheme SystemScheme() {
  std::uint32_t c[7];
  for (int i = 0; i < 7; ++i) c[i] = Rgb(GetSysColor(kElements[i]));
  return {c[0], c[1], c[2], c[3], c[4], c[5], c[6]};
}

// As the user's settings do: the system sends every window WM_SYSCOLORCHANGE
// before this returns.
inline bool SetScheme(const Scheme& s) {
  const COLORREF values[] = {Ref(s.face),      Ref(s.text),  Ref(s.windowText), Ref(s.shadow),
                             Ref(s.highlight), Ref(s.light), Ref(s.darkShadow)};
  return SetSysColors(7, kElements, values) != FALSE;
}

inline ButtonColours ButtonsIn(const Scheme& s) {
  return {s.text, s.shadow, s.face, s.highlight, Rgb(GetSysColor(COLOR_GRAYTEXT)), false};
}

inline PixelArt ArtIn(const char* const* xpm, const Scheme& s) {
  const ButtonColours buttons = ButtonsIn(s);
  return Recoloured(ReadArt(xpm), [&](std::uint32_t c) { return GlyphColour(c, buttons); });
}

inline std::string Hex(std::uint32_t c) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", c);
  return text;
}

inline std::uint32_t PixelAt(int x, int y) { return ScreenPixels({x, y, 1, 1})[0]; }

// Every part of the main window in the scheme: its face, the panes' text and
// sunken edges, the buttons' bevels and their glyphs in the scheme's colours.
inline bool MainWindowIn(const Scheme& s, std::string& amiss) {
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
inline bool AboutWindowIn(const Scheme& s, std::string& amiss) {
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

}  // namespace quirandel_test
