// Where a desktop states its scale and its colours, as its settings daemons
// write them and as a broken or hostile one might: the root window's
// resources (Xft.dpi, *background, *foreground) and XSETTINGS blocks
// (Xft/DPI, Net/ThemeName). A garbled block yields nothing, and no block is
// read past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/fltk/desktop_colours.h"
#include "vcl/fltk/desktop_scale.h"
#include "vcl/fltk/xsettings.h"

namespace {

using fltk_backend::XftDpiOfResources;
using fltk_backend::XSettingsInteger;
using fltk_backend::XSettingsString;

// A later line for the same resource replaces an earlier one, so 96 followed by 144 gives 144. A
// value that is not a number, or is missing, counts as no statement at all.
TEST(Resources, XftDpiIsReadAsXlibMatchesResources) {
  const struct {
    const char* resources;
    // In plain dots per inch, fractions allowed, unlike the XSETTINGS integer below. Empty means
    // that the resources state no usable DPI.
    std::optional<double> dpi;
  } rows[] = {
      {"Xft.dpi:\t192\n", 192},
      {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t110.5\nXft.hinting:\t1\n", 110.5},
      {"Xft.dpi: 96\nXft.dpi: 144\n", 144},  // the last one written stands
      {"Xft*dpi: 120\n", 120},
      {"Xft.dpi:\tlarge\n", std::nullopt},
      {"Xft.dpi:\n", std::nullopt},
      {"xft.dpi: 120\n", std::nullopt},  // names are matched exactly
      {"Xft.antialias: 1\n", std::nullopt},
      {"", std::nullopt},
      {nullptr, std::nullopt},
  };
  // Comparing doubles exactly holds here, since 110.5 and the whole numbers have exact binary
  // forms.
  for (const auto& row : rows) EXPECT_EQ(XftDpiOfResources(row.resources), row.dpi) << (row.resources ? row.resources : "none");
}

// A block in either byte order, setting by setting.
class Block {
public:
  // The count is whatever the caller states, never checked against the settings added, so that a
  // test can state too few or too many.
  explicit Block(bool msbFirst, std::uint32_t count) : msb_(msbFirst) {
    // One byte for the order, 1 for MSB first and 0 for LSB first, then three unused. With the
    // serial and the count the header is 12 bytes, which keeps the first setting on a multiple of
    // four.
    bytes_ = {static_cast<unsigned char>(msbFirst ? 1 : 0), 0, 0, 0};
    Card32(7);  // serial
    Card32(count);
  }
  Block& Integer(const std::string& name, std::int32_t value) {
    Head(0, name);
    Card32(static_cast<std::uint32_t>(value));
    return *this;
  }
  // The stated length is apart from the value, so that it can lie. An honest one leaves out the
  // padding: 7 for "Adwaita", which takes 8 bytes.
  Block& String(const std::string& name, const std::string& value, std::uint32_t statedLength) {
    Head(1, name);
    Card32(statedLength);
    Padded(value);
    return *this;
  }
  // A colour's value is four 16-bit channels, 8 bytes, which a reader must step over to reach the
  // next setting.
  Block& Colour(const std::string& name) {
    Head(2, name);
    for (int i = 0; i < 8; ++i) bytes_.push_back(0xFF);
    return *this;
  }
  // Changes the stated order alone; numbers already written, and any added later, keep the order
  // given to the constructor.
  Block& ByteOrder(unsigned char order) {
    bytes_[0] = order;
    return *this;
  }
  // Appends bytes as they are, without padding. Settings added afterwards are aligned only if the
  // length is a multiple of four, as with the 12 bytes of the unknown type below.
  Block& Raw(std::vector<unsigned char> more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  // Refers to the block's own storage, so it is good only while the block lives and nothing more
  // is added.
  const std::vector<unsigned char>& bytes() const { return bytes_; }

private:
  // The part that every type of setting shares: type, unused byte, 16-bit name length, padded
  // name, serial. The value must follow at once.
  void Head(unsigned char type, const std::string& name) {
    bytes_.push_back(type);
    bytes_.push_back(0);
    const auto length = static_cast<std::uint16_t>(name.size());
    if (msb_) {
      bytes_.push_back(static_cast<unsigned char>(length >> 8));
      bytes_.push_back(static_cast<unsigned char>(length));
    } else {
      bytes_.push_back(static_cast<unsigned char>(length));
      bytes_.push_back(static_cast<unsigned char>(length >> 8));
    }
    Padded(name);
    Card32(3);  // last change's serial
  }
  // Pads by the size of the whole block, not of the text. That is right only because each text
  // starts on a multiple of four: "Xft/DPI" gets one zero byte, "Net/ThemeName" three.
  void Padded(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  // 196608 is 0x00030000, written 00 03 00 00 with MSB first and 00 00 03 00 with LSB first.
  void Card32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      const int shift = msb_ ? 24 - 8 * i : 8 * i;
      bytes_.push_back(static_cast<unsigned char>(value >> shift));
    }
  }
  bool msb_;
  std::vector<unsigned char> bytes_;
};

std::optional<std::int32_t> Dpi(const Block& block) {
  return XSettingsInteger(block.bytes().data(), block.bytes().size(), "Xft/DPI");
}

TEST(XSettings, TheDpiIsReadFromAWholeBlockInEitherByteOrder) {
  for (bool msb : {false, true}) {
    SCOPED_TRACE(msb ? "MSB first" : "LSB first");
    // The DPI comes last, so it is found only by stepping rightly over a padded string, a colour
    // and another integer. The chained calls return a reference to a temporary, so the result is
    // copied into a block of its own. Xft/DPI counts in 1024ths: 196608 is 192 DPI.
    Block block = Block(msb, 4)
                      .String("Net/ThemeName", "Adwaita", 7)
                      .Colour("Gtk/Colour")
                      .Integer("Xft/Antialias", 1)
                      .Integer("Xft/DPI", 196608);
    EXPECT_EQ(Dpi(block), 196608);
    // Both names fill 8 bytes, so only the stated length, 8 against 7, and the final x tell them
    // apart.
    EXPECT_EQ(Dpi(Block(msb, 1).Integer("Xft/DPIx", 5)), std::nullopt) << "another name";
    EXPECT_EQ(Dpi(Block(msb, 1).Colour("Xft/DPI")), std::nullopt) << "not an integer";
    EXPECT_EQ(Dpi(Block(msb, 0).Integer("Xft/DPI", 5)), std::nullopt) << "past the stated count";
  }
}

TEST(XSettings, AGarbledBlockYieldsNothingAndIsNeverReadPastItsEnd) {
  // 68 bytes: 12 of header, 36 for the string and 20 for the DPI. As the DPI's value ends the
  // block, every shorter length cuts into it or loses it.
  const Block whole = Block(false, 2).String("Net/ThemeName", "Adwaita", 7).Integer("Xft/DPI", 98304);
  // Shows that the uncut block is readable, so that the empty results below come from the cutting.
  ASSERT_EQ(Dpi(whole), 98304);
  // Every block cut short: copied, so that a read past its end is one.
  for (std::size_t size = 0; size < whole.bytes().size(); ++size) {
    std::vector<unsigned char> cut(whole.bytes().begin(), whole.bytes().begin() + static_cast<long>(size));
    EXPECT_EQ(XSettingsInteger(cut.data(), cut.size(), "Xft/DPI"), std::nullopt) << size << " bytes";
  }
  // Where a good Xft/DPI follows the damage, it must still not be reported: past a setting of
  // unknown size, nobody can tell where the next one starts. The length 0xFFFFFFFF would also wrap
  // round to 0 if rounded up to a multiple of four in 32 bits.
  const struct {
    const char* what;
    Block block;
  } garbled[] = {
      {"an unknown byte order", Block(false, 1).Integer("Xft/DPI", 1).ByteOrder('l')},
      {"a string longer than the block", Block(false, 2).String("A", "xy", 0xFFFFFFFF).Integer("Xft/DPI", 1)},
      {"an unknown type", Block(false, 2).Raw({9, 0, 1, 0, 'A', 0, 0, 0, 0, 0, 0, 0}).Integer("Xft/DPI", 1)},
      {"a name longer than the block", Block(false, 1).Raw({0, 0, 0xFF, 0xFF, 'X'})},
      {"a count larger than the block", Block(false, 0xFFFFFFFF).Integer("Net/Other", 1)},
  };
  for (const auto& row : garbled) {
    EXPECT_EQ(Dpi(row.block), std::nullopt) << row.what;
  }
  EXPECT_EQ(XSettingsInteger(nullptr, 0, "Xft/DPI"), std::nullopt);
}

// Copies the name out, since a string_view owns no characters and the result may outlive the
// block.
std::optional<std::string> Theme(const Block& block) {
  std::optional<std::string_view> theme = XSettingsString(block.bytes().data(), block.bytes().size(), "Net/ThemeName");
  return theme ? std::optional<std::string>(*theme) : std::nullopt;
}

TEST(XSettings, TheThemeNameIsReadWhole) {
  for (bool msb : {false, true}) {
    SCOPED_TRACE(msb ? "MSB first" : "LSB first");
    // The icon theme's name comes first with another value, so a match on the ending "ThemeName"
    // would give the wrong answer. The right one has 19 letters and a padding byte that must not
    // show in the result.
    Block block = Block(msb, 3)
                      .Integer("Xft/DPI", 98304)
                      .String("Net/IconThemeName", "HighContrast", 12)
                      .String("Net/ThemeName", "HighContrastInverse", 19);
    EXPECT_EQ(Theme(block), "HighContrastInverse");
    EXPECT_EQ(Theme(Block(msb, 1).Integer("Net/ThemeName", 1)), std::nullopt) << "not a string";
    // An empty string that is stated differs from none stated: the result holds a value.
    EXPECT_EQ(Theme(Block(msb, 1).String("Net/ThemeName", "", 0)), "") << "an empty name";
  }
  const Block whole = Block(false, 1).String("Net/ThemeName", "HighContrast", 12);
  // "HighContrast" fills its 12 bytes without padding, so even the longest cut, 51 of 52 bytes,
  // lacks the last letter.
  for (std::size_t size = 0; size < whole.bytes().size(); ++size) {
    std::vector<unsigned char> cut(whole.bytes().begin(), whole.bytes().begin() + static_cast<long>(size));
    EXPECT_EQ(XSettingsString(cut.data(), cut.size(), "Net/ThemeName"), std::nullopt) << size << " bytes";
  }
  EXPECT_EQ(Theme(Block(false, 1).String("Net/ThemeName", "HighContrast", 0x7FFFFFFF)), std::nullopt)
      << "a length past the block's end";
}

TEST(Resources, ColoursAreReadInXsNumericSpellings) {
  using fltk_backend::ResourceColour;
  // Each channel is brought to 8 bits: #123456789abc has four digits a channel, 1234, 5678 and
  // 9abc, and gives 12, 56 and 9A. Five digits do not divide among three channels, and a channel
  // of five digits is too long; both give nothing.
  const struct {
    const char* resources;
    std::optional<std::uint32_t> background;
  } rows[] = {
      {"*background:\t#31363b\n*foreground:\t#eff0f1\n", 0x31363B},  // KDE's Breeze Dark
      {"*background: #FFF\n", 0xFFFFFF},
      {"*background: #123456789abc\n", 0x12569A},
      {"*background: rgb:ff/80/0\n", 0xFF8000},
      {"*background: rgb:ffff/8000/0\n", 0xFF8000},
      {"quirandel.background: #010203\n", 0x010203},
      {"*background: #31363b  \n", 0x31363B},
      {"*background: black\n", std::nullopt},  // a name: the server's to look up
      {"*background: #31363\n", std::nullopt},
      {"*background: #3136zz\n", std::nullopt},
      {"*background: rgb:ff/80\n", std::nullopt},
      {"*background: rgb:fffff/0/0\n", std::nullopt},
      {"other.background: #010203\n", std::nullopt},
      {"*foreground: #010203\n", std::nullopt},
      {"", std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ResourceColour(row.resources, "background"), row.background) << (row.resources ? row.resources : "none");
}

TEST(DesktopColours, TheThemeComesFirstThenThePortalThenTheResourcesThenTheClassicGrey) {
  using fltk_backend::ColoursFor;
  // The resources' colours are passed as well, and must leave no trace in the result.
  const auto highContrast = ColoursFor("HighContrast", false, 0x31363B, 0xEFF0F1);
  EXPECT_TRUE(highContrast.buttons.highContrast);
  EXPECT_EQ(highContrast.buttons.face, 0xFFFFFFu);
  EXPECT_EQ(highContrast.buttons.text, 0x000000u);
  EXPECT_EQ(highContrast.buttons.shadow, 0x000000u) << "every edge in the text's colour";
  const auto inverse = ColoursFor("HighContrastInverse", true, std::nullopt, std::nullopt);
  EXPECT_EQ(inverse.buttons.face, 0x000000u) << "the theme's own high contrast over the portal's";
  EXPECT_EQ(inverse.buttons.text, 0xFFFFFFu);
  EXPECT_EQ(inverse.buttons.highlight, 0xFFFFFFu);
  EXPECT_EQ(inverse.hintFace, 0x000000u);
  EXPECT_EQ(inverse.hintText, 0xFFFFFFu);
  // The portal's high contrast over the resources' scheme, whatever else the theme is.
  EXPECT_EQ(ColoursFor("Breeze", true, 0x31363B, 0xEFF0F1), highContrast);
  // With no theme and no colours stated, the portal alone gives the same black on white.
  EXPECT_EQ(ColoursFor(std::nullopt, true, std::nullopt, std::nullopt), highContrast);

  const auto breeze = ColoursFor("Breeze", false, 0x31363B, 0xEFF0F1);
  EXPECT_FALSE(breeze.classic || breeze.buttons.highContrast);
  EXPECT_EQ(breeze.buttons.face, 0x31363Bu);
  EXPECT_EQ(breeze.buttons.text, 0xEFF0F1u);
  // Two thirds of the face, channel by channel, rounded down: 49, 54 and 59 become 32, 36 and 39.
  EXPECT_EQ(breeze.buttons.shadow, 0x202427u);
  // A text colour without a background does not make a scheme, so the face stays grey.
  EXPECT_EQ(ColoursFor(std::nullopt, false, std::nullopt, 0xFFFFFF).buttons.face, 0xC0C0C0u) << "the text alone stated";

  // No theme, a theme that is not high contrast, and one whose name differs from "HighContrast"
  // only in its capitals all count as nothing stated.
  for (std::optional<std::string_view> theme : {std::optional<std::string_view>(), std::optional<std::string_view>("Adwaita"),
                                                std::optional<std::string_view>("highcontrast")}) {
    const auto classic = ColoursFor(theme, false, std::nullopt, std::nullopt);
    EXPECT_TRUE(classic.classic);
    EXPECT_EQ(classic, fltk_backend::DesktopColours{}) << "nothing stated: the classic grey";
    // Given as numbers too, since the comparison with a default DesktopColours would still hold if
    // those defaults changed.
    EXPECT_EQ(classic.buttons.face, 0xC0C0C0u);
    EXPECT_EQ(classic.hintFace, 0xFFFFE1u);
  }
}

}  // namespace
