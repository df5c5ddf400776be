#pragma once

// The program's pixel art as the tests read it: each XPM as colours by row.

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quirandel_test {

struct PixelArt {
  int width = 0, height = 0;
  std::vector<std::vector<std::optional<std::uint32_t>>> rows;  // 0xRRGGBB; nullopt: transparent
};

// The colour of the bottom-left pixel is the transparent one, as the program takes it.
inline PixelArt ReadArt(const char* const* xpm) {
  PixelArt art;
  int colours = 0, perPixel = 0;
  std::sscanf(xpm[0], "%d %d %d %d", &art.width, &art.height, &colours, &perPixel);
  std::map<std::string, std::uint32_t> palette;
  for (int i = 1; i <= colours; ++i) {
    std::string line = xpm[i];
    std::size_t hash = line.find('#');
    palette[line.substr(0, static_cast<std::size_t>(perPixel))] =
        hash == std::string::npos ? 0 : static_cast<std::uint32_t>(std::stoul(line.substr(hash + 1), nullptr, 16));
  }
  const std::string transparent(xpm[colours + art.height], static_cast<std::size_t>(perPixel));
  for (int y = 0; y < art.height; ++y) {
    std::string row = xpm[colours + 1 + y];
    art.rows.emplace_back();
    for (int x = 0; x < art.width; ++x) {
      std::string key = row.substr(static_cast<std::size_t>(x * perPixel), static_cast<std::size_t>(perPixel));
      art.rows.back().push_back(key == transparent ? std::nullopt : std::optional(palette[key]));
    }
  }
  return art;
}

// How many pixels of the glyph, the first of `images` side by side in the
// art and every pixel drawn `zoom` times over, differ on the screen from the
// art centred in the button; transparent pixels show the button's face.
inline int GlyphPixelsAmiss(const std::vector<std::uint32_t>& screen, int buttonW, int buttonH, const PixelArt& art,
                            int images, int zoom, std::uint32_t face = 0xC0C0C0) {
  const int glyphW = art.width / images * zoom, glyphH = art.height * zoom;
  const int left = (buttonW - glyphW) / 2, top = (buttonH - glyphH) / 2;
  int amiss = 0;
  for (int y = 0; y < glyphH; ++y) {
    for (int x = 0; x < glyphW; ++x) {
      std::uint32_t drawn = screen[static_cast<std::size_t>((top + y) * buttonW + left + x)];
      amiss += drawn != art.rows[y / zoom][x / zoom].value_or(face);
    }
  }
  return amiss;
}

// The art with each opaque pixel in the colour `colour` gives it.
template <class Map>
PixelArt Recoloured(PixelArt art, Map colour) {
  for (auto& row : art.rows)
    for (auto& pixel : row)
      if (pixel) pixel = colour(*pixel);
  return art;
}

// Whether the first of `images` side by side in the art is drawn somewhere in
// the area (width w), each of its opaque pixels as the art has it.
inline bool ShowsArt(const std::vector<std::uint32_t>& screen, int w, int h, const PixelArt& art, int images) {
  const int artW = art.width / images;
  auto at = [&](int left, int top) {
    for (int y = 0; y < art.height; ++y)
      for (int x = 0; x < artW; ++x)
        if (art.rows[y][x] && screen[static_cast<std::size_t>((top + y) * w + left + x)] != *art.rows[y][x])
          return false;
    return true;
  };
  for (int top = 0; top + art.height <= h; ++top)
    for (int left = 0; left + artW <= w; ++left)
      if (at(left, top)) return true;
  return false;
}

}  // namespace quirandel_test
