// The pixel art as the program reads it: each named XPM must parse, have the size its
// button or window expects, stay within its colours, and carry its transparent colour
// in the bottom-left pixel, where the button takes it from.
#include "resources/pixmaps.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Xpm {
  std::size_t width = 0, height = 0;
  std::map<std::string, std::string> colours;    // key -> value of its "c" entry
  std::vector<std::vector<std::string>> pixels;  // [y][x] -> colour value
};

// Reads the header, the colour table and every row; reports what is malformed.
Xpm Parse(const char* const* xpm) {
  Xpm image;
  std::size_t ncolours = 0, cpp = 0;
  std::istringstream header(xpm[0]);
  header >> image.width >> image.height >> ncolours >> cpp;
  EXPECT_TRUE(header && cpp > 0) << "header \"" << xpm[0] << "\"";
  if (!header || cpp == 0) return image;
  for (std::size_t i = 1; i <= ncolours; ++i) {
    const std::string entry = xpm[i];
    std::istringstream keys(entry.substr(cpp));
    std::string word, value;
    while (keys >> word && word != "c") {
    }
    keys >> value;
    EXPECT_FALSE(value.empty()) << "colour entry \"" << entry << "\" has no c value";
    image.colours[entry.substr(0, cpp)] = value;
  }
  for (std::size_t y = 0; y < image.height; ++y) {
    const std::string row = xpm[1 + ncolours + y];
    EXPECT_EQ(row.size(), image.width * cpp) << "row " << y;
    std::vector<std::string>& out = image.pixels.emplace_back();
    for (std::size_t x = 0; x + cpp <= row.size(); x += cpp) {
      const auto c = image.colours.find(row.substr(x, cpp));
      EXPECT_TRUE(c != image.colours.end()) << "row " << y << " column " << x / cpp << ": undefined colour";
      out.push_back(c == image.colours.end() ? "?" : c->second);
    }
  }
  return image;
}

const std::set<std::string> kStandard16 = {
    "#000000", "#800000", "#008000", "#808000", "#000080", "#800080", "#008080", "#C0C0C0",
    "#808080", "#FF0000", "#00FF00", "#FFFF00", "#0000FF", "#FF00FF", "#00FFFF", "#FFFFFF"};
// Black, white, the two greys, aqua, blue, and olive for the transparent background.
const std::set<std::string> kGlyphColours = {"#000000", "#FFFFFF", "#808080", "#C0C0C0",
                                             "#00FFFF", "#0000FF", "#808000"};
// The greyed image: grey shapes with their white copies on the transparent olive.
const std::set<std::string> kGreyedColours = {"#808080", "#FFFFFF", "#808000"};

std::set<std::string> WithNone(std::set<std::string> colours) {
  colours.insert("None");
  return colours;
}

struct Art {
  const char* name;
  std::size_t width, height;
  std::size_t maxColours;         // not counting "None"
  const char* transparent;        // the bottom-left pixel's colour
  std::set<std::string> allowed;  // empty: any #RRGGBB
  bool twoImages;                 // normal | greyed, side by side
};

const Art kArt[] = {
    {"MAINICON", 32, 32, 16, "None", WithNone(kStandard16), false},
    {"PLAY", 32, 16, 16, "#808000", kGlyphColours, true},
    {"START", 32, 16, 16, "#808000", kGlyphColours, true},
    {"STOP", 32, 16, 16, "#808000", kGlyphColours, true},
    {"HELP", 32, 16, 16, "#808000", kGlyphColours, true},
    {"OK", 24, 23, 256, "#C0C0C0", {}, false},
    // Drawn again for 150 %, in the same colours; the icon's other sizes.
    {"PLAY_150", 48, 24, 16, "#808000", kGlyphColours, true},
    {"START_150", 48, 24, 16, "#808000", kGlyphColours, true},
    {"STOP_150", 48, 24, 16, "#808000", kGlyphColours, true},
    {"HELP_150", 48, 24, 16, "#808000", kGlyphColours, true},
    {"OK_150", 36, 35, 256, "#C0C0C0", {}, false},
    {"MAINICON_16", 16, 16, 16, "None", WithNone(kStandard16), false},
    {"MAINICON_48", 48, 48, 16, "None", WithNone(kStandard16), false},
};

TEST(Pixmaps, EachImageKeepsItsSizeColoursAndTransparentCorner) {
  for (const Art& art : kArt) {
    SCOPED_TRACE(art.name);
    const char* const* xpm = FindPixmap(art.name);
    ASSERT_NE(xpm, nullptr);
    const Xpm image = Parse(xpm);
    ASSERT_EQ(image.width, art.width);
    ASSERT_EQ(image.height, art.height);
    ASSERT_EQ(image.pixels.size(), art.height);
    EXPECT_EQ(image.pixels.back().front(), art.transparent);

    std::size_t opaque = 0;
    for (const auto& [key, value] : image.colours) {
      opaque += value != "None";
      if (art.allowed.empty())
        EXPECT_TRUE(value.size() == 7 && value[0] == '#') << "'" << key << "' is " << value;
      else
        EXPECT_TRUE(art.allowed.contains(value)) << "'" << key << "' is " << value;
    }
    EXPECT_LE(opaque, art.maxColours);
    if (art.twoImages) {
      for (std::size_t y = 0; y < image.height; ++y)
        for (std::size_t x = image.width / 2; x < image.width; ++x)
          EXPECT_TRUE(kGreyedColours.contains(image.pixels[y][x]))
              << "greyed image at " << x - image.width / 2 << "," << y << " is " << image.pixels[y][x];
    }
  }
}

TEST(Pixmaps, OtherNamesFindNothing) {
  for (const char* name : {"", "mainicon", "Play", "OK ", "CLOSE", "BITMAP"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FindPixmap(name), nullptr);
  }
}

}  // namespace
