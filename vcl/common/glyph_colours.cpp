#include "vcl/common/glyph_colours.h"

namespace {

// Perceived brightness, 0 to 255 (the weights of ITU-R BT.601).
unsigned Brightness(std::uint32_t rgb) {
  const unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return (299 * r + 587 * g + 114 * b) / 1000;
}

}  // namespace

std::uint32_t GlyphColour(std::uint32_t art, const ButtonColours& system, bool greyed) {
  art &= 0xFFFFFF;
  if (system.highContrast) {
    // Marks, outlines and shadows (black, navy, blue, grey) are ink; the
    // light colours (silver, white, cyan) are the paper they stand on.
    const bool paper = Brightness(art) > 160;
    if (paper) return system.face;
    return greyed ? system.grayText : system.text;
  }
  switch (art) {
    case 0x000000: return system.text;
    case 0x808080: return system.shadow;
    case 0xC0C0C0: return system.face;
    case 0xFFFFFF: return system.highlight;
    default: return art;  // the art's own colours: navy, blue, olive, cyan
  }
}
