#pragma once

// The windows' colours read from the screen, where both systems draw them
// alike: the main window's face, the panes' sunken edges, the buttons'
// bevels and glyphs, the About window's face and OK. How a text's pixels may
// look is each system's own (smoothed on Linux, not on Windows), and so is
// the scheme that the colours come from: both are handed in.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "pixel_art.h"
#include "program_fixture.h"
#include "resources/glyph_help.xpm"
#include "resources/glyph_ok.xpm"
#include "resources/glyph_play.xpm"
#include "resources/glyph_start.xpm"
#include "resources/glyph_stop.xpm"
#include "vcl/common/glyph_colours.h"

namespace quirandel_test {

inline std::string Hex(std::uint32_t c) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", c);
  return text;
}

inline std::uint32_t PixelAt(int x, int y) { return ScreenPixels({x, y, 1, 1})[0]; }

// What the windows are drawn in: the face, the 3D edges (a raised button's
// outer edges are the highlight and the dark shadow, its inner bottom-right
// the shadow; a pane is sunk by the shadow and the highlight), and the
// glyphs' colours as the program maps its art to them.
struct DrawnColours {
  std::uint32_t face, shadow, highlight, darkShadow;
  ButtonColours glyphs;
};

inline PixelArt ArtIn(const char* const* xpm, const ButtonColours& glyphs) {
  return Recoloured(ReadArt(xpm), [&](std::uint32_t c) { return GlyphColour(c, glyphs); });
}

// Adds to `amiss` what is wrong with the text inside `r`, a pane or the About
// window's text with their edges left out, named `name`.
using TextCheck = std::function<void(const ScreenRect& r, const std::string& name, std::string& amiss)>;

inline void CheckButton(const TSpeedButton& button, const char* const* art, const DrawnColours& c, std::string& amiss) {
  const ScreenRect r = RectOnScreen(button);
  const std::string name = button.Name();
  if (PixelAt(r.left, r.top) != c.highlight || PixelAt(r.left + r.width - 1, r.top + r.height - 1) != c.darkShadow ||
      PixelAt(r.left + r.width - 2, r.top + r.height - 2) != c.shadow)
    amiss += name + "'s bevel; ";
  if (GlyphPixelsAmiss(ScreenPixels(r), r.width, r.height, ArtIn(art, c.glyphs), 2, 1, c.face))
    amiss += name + "'s glyph; ";
}

// The main window in the colours; the panes' edges left out where
// `paneEdges` is false (drawn by the toolkit, not in the colours).
inline bool MainWindowDrawnIn(const DrawnColours& c, const TextCheck& text, std::string& amiss, bool paneEdges = true) {
  amiss.clear();
  const ScreenRect client = ClientRectOnScreen(*Form1);
  if (std::uint32_t face = PixelAt(client.left + 3, client.top + 3); face != c.face)
    amiss += "face " + Hex(face) + "; ";
  for (TStaticText* pane : {Form1->char1, Form1->char2}) {
    const ScreenRect r = RectOnScreen(*pane);
    const bool sunk =
        PixelAt(r.left, r.top) == c.shadow && PixelAt(r.left + r.width - 1, r.top + r.height - 1) == c.highlight;
    if (paneEdges && !sunk)
      amiss += std::string(pane->Name()) + "'s edge; ";
    text({r.left + 1, r.top + 1, r.width - 2, r.height - 2}, pane->Name(), amiss);
  }
  struct Button {
    TSpeedButton* button;
    const char* const* art;
  };
  for (const Button& b : {Button{Form1->bc1, glyph_play_xpm}, Button{Form1->bc2, glyph_play_xpm},
                          Button{Form1->start, glyph_start_xpm}, Button{Form1->close, glyph_stop_xpm},
                          Button{Form1->help, glyph_help_xpm}})
    CheckButton(*b.button, b.art, c, amiss);
  return amiss.empty();
}

// The About window's face, text and OK (its glyph beside its caption).
inline bool AboutWindowDrawnIn(const DrawnColours& c, const TextCheck& text, std::string& amiss) {
  amiss.clear();
  const ScreenRect ok = RectOnScreen(*Form2->SpeedButton1);
  if (!ShowsArt(ScreenPixels(ok), ok.width, ok.height, ArtIn(glyph_ok_xpm, c.glyphs), 1)) amiss += "OK's glyph; ";
  if (PixelAt(ok.left + 3, ok.top + 3) != c.face) amiss += "OK's face; ";
  const ScreenRect client = ClientRectOnScreen(*Form2);
  if (std::uint32_t face = PixelAt(client.left + 2, client.top + client.height - 2); face != c.face)
    amiss += "face " + Hex(face) + "; ";
  const ScreenRect r = RectOnScreen(*Form2->StaticText1);
  text({r.left + 1, r.top + 1, r.width - 2, r.height - 2}, "the text", amiss);
  return amiss.empty();
}

}  // namespace quirandel_test
