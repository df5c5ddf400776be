// The colours a glyph's art is drawn in under the system's colour scheme.
#include "vcl/common/glyph_colours.h"

#include <gtest/gtest.h>

#include <set>

#include "../ui/pixel_art.h"
#include "resources/glyph_help.xpm"
#include "resources/glyph_help_150.xpm"
#include "resources/glyph_ok.xpm"
#include "resources/glyph_ok_150.xpm"
#include "resources/glyph_play.xpm"
#include "resources/glyph_play_150.xpm"
#include "resources/glyph_start.xpm"
#include "resources/glyph_start_150.xpm"
#include "resources/glyph_stop.xpm"
#include "resources/glyph_stop_150.xpm"

namespace {

using quirandel_test::PixelArt;
using quirandel_test::ReadArt;

const char* const* const kArt[] = {glyph_help_xpm, glyph_help_150_xpm, glyph_ok_xpm,    glyph_ok_150_xpm,
                                   glyph_play_xpm, glyph_play_150_xpm, glyph_start_xpm, glyph_start_150_xpm,
                                   glyph_stop_xpm, glyph_stop_150_xpm};

// Every opaque colour of the program's art.
std::set<std::uint32_t> ArtColours() {
  std::set<std::uint32_t> colours;
  for (const char* const* xpm : kArt)
    for (const auto& row : ReadArt(xpm).rows)
      for (const auto& pixel : row)
        if (pixel) colours.insert(*pixel);
  return colours;
}

// Dark text on a light face: a scheme unlike the classic one in every colour.
const ButtonColours kBlackOnAmber{0x101010, 0x604000, 0xFFC060, 0xFFF0D0, 0x907050, false};
// A contrast scheme as Windows ships them: white on black.
const ButtonColours kContrastBlack{0xFFFFFF, 0x00FF00, 0x000000, 0x00FFFF, 0x3FF23F, true};

TEST(GlyphColours, TheClassicSchemeDrawsEveryArtPixelAsItIs) {
  const ButtonColours classic;
  for (std::uint32_t colour : ArtColours()) EXPECT_EQ(GlyphColour(colour, classic), colour) << std::hex << colour;
  EXPECT_GT(ArtColours().size(), 4u) << "the art has colours of its own besides the button's";
}

TEST(GlyphColours, TheButtonsColoursTakeTheSchemesAndTheArtsOwnStay) {
  struct Case {
    std::uint32_t art, drawn;
  };
  const Case cases[] = {
      {0x000000, 0x101010},  // the mark: the button's text
      {0x808080, 0x604000},  // shadow
      {0xC0C0C0, 0xFFC060},  // face
      {0xFFFFFF, 0xFFF0D0},  // highlight
      {0x000080, 0x000080},  // the OK's navy stroke
      {0x0000FF, 0x0000FF},  // the book's blue
      {0x00FFFF, 0x00FFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlyphColour(c.art, kBlackOnAmber), c.drawn) << std::hex << c.art;
    EXPECT_EQ(GlyphColour(c.art | 0xFF000000, kBlackOnAmber), c.drawn) << "a pixel's unused byte does not count";
  }
}

TEST(GlyphColours, HighContrastDrawsEveryImageInTheTextPair) {
  struct Case {
    std::uint32_t art, drawn, greyed;
  };
  const Case cases[] = {
      {0x000000, 0xFFFFFF, 0x3FF23F}, {0x000080, 0xFFFFFF, 0x3FF23F}, {0x0000FF, 0xFFFFFF, 0x3FF23F},
      {0x808080, 0xFFFFFF, 0x3FF23F}, {0x808000, 0xFFFFFF, 0x3FF23F}, {0xC0C0C0, 0x000000, 0x000000},
      {0xFFFFFF, 0x000000, 0x000000}, {0x00FFFF, 0x000000, 0x000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlyphColour(c.art, kContrastBlack), c.drawn) << std::hex << c.art;
    EXPECT_EQ(GlyphColour(c.art, kContrastBlack, true), c.greyed) << std::hex << c.art;
  }
  // Each glyph keeps a mark to see: both of the pair in it.
  for (const char* const* xpm : kArt) {
    const PixelArt art = ReadArt(xpm);
    std::set<std::uint32_t> drawn;
    for (const auto& row : art.rows)
      for (const auto& pixel : row)
        if (pixel) drawn.insert(GlyphColour(*pixel, kContrastBlack));
    EXPECT_EQ(drawn, (std::set<std::uint32_t>{0x000000, 0xFFFFFF})) << xpm[0];
  }
}

}  // namespace
