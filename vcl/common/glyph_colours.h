#pragma once

// The glyphs' pixel art is drawn in the classic button colours: black, grey,
// silver and white stand for the button's text, shadow, face and highlight.
// On the screen they take the colours the system states for those, as the
// system's own toolbars map their bitmaps, so that a glyph matches any
// colour scheme and is exactly the art under the classic one. Colours are
// 0xRRGGBB.

#include <cstdint>

struct ButtonColours {
  std::uint32_t text = 0x000000;
  std::uint32_t shadow = 0x808080;
  std::uint32_t face = 0xC0C0C0;
  std::uint32_t highlight = 0xFFFFFF;
  std::uint32_t grayText = 0x808080;  // greyed (disabled) text
  // High contrast: every image in the text pair, text on face (greyed: in
  // the greyed text's colour on face), whatever colours it was drawn in.
  bool highContrast = false;

  bool operator==(const ButtonColours&) const = default;
};

// The colour an art pixel is drawn in. A greyed image is the half of a
// glyph's art that shows the button disabled.
std::uint32_t GlyphColour(std::uint32_t art, const ButtonColours& system, bool greyed = false);
