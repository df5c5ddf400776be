#include "vcl/fltk/desktop_colours.h"

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cctype>

#include "vcl/fltk/xsettings.h"

namespace fltk_backend {

namespace {

// Every edge in the text colour, on the face: a frame a low-vision user sees.
DesktopColours HighContrast(std::uint32_t face, std::uint32_t text) {
  DesktopColours c;
  c.buttons = {text, text, face, text, 0x808080, true};
  c.darkShadow = text;
  c.hintFace = face;
  c.hintText = text;
  c.classic = false;
  return c;
}

// `rgb` moved numerator/denominator of the way to `towards`, channel by channel.
std::uint32_t Towards(std::uint32_t rgb, unsigned numerator, unsigned denominator, std::uint32_t towards) {
  std::uint32_t result = 0;
  for (int shift : {16, 8, 0}) {
    const unsigned from = (rgb >> shift) & 0xFF, to = (towards >> shift) & 0xFF;
    const unsigned mixed = from * (denominator - numerator) / denominator + to * numerator / denominator;
    result |= std::uint32_t{mixed} << shift;
  }
  return result;
}

std::optional<unsigned> HexDigits(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char d : digits) {
    const unsigned char c = static_cast<unsigned char>(d);
    if (!std::isxdigit(c)) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(std::isdigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return value;
}

// rgb:R/G/B: each channel's digits a fraction of their largest value.
std::optional<unsigned> Scaled(std::string_view digits) {
  std::optional<unsigned> value = HexDigits(digits);
  if (!value) return std::nullopt;
  const unsigned largest = (1u << (4 * digits.size())) - 1;
  return (*value * 255 + largest / 2) / largest;
}

// #RGB to #RRRRGGGGBBBB: each channel's high digits, #RGB as #RRGGBB.
std::optional<unsigned> HighByte(std::string_view digits) {
  std::optional<unsigned> value = HexDigits(digits);
  if (!value) return std::nullopt;
  return digits.size() == 1 ? *value * 17 : *value >> (4 * (digits.size() - 2));
}

std::optional<std::uint32_t> Rgb(std::optional<unsigned> r, std::optional<unsigned> g, std::optional<unsigned> b) {
  if (!r || !g || !b) return std::nullopt;
  return *r << 16 | *g << 8 | *b;
}

std::optional<std::uint32_t> ParseColour(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  if (!text.empty() && text[0] == '#') {
    text.remove_prefix(1);
    if (text.empty() || text.size() % 3 || text.size() > 12) return std::nullopt;
    const std::size_t n = text.size() / 3;
    return Rgb(HighByte(text.substr(0, n)), HighByte(text.substr(n, n)), HighByte(text.substr(2 * n, n)));
  }
  if (text.substr(0, 4) == "rgb:") {
    text.remove_prefix(4);
    const std::size_t a = text.find('/'), b = a == std::string_view::npos ? a : text.find('/', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    return Rgb(Scaled(text.substr(0, a)), Scaled(text.substr(a + 1, b - a - 1)), Scaled(text.substr(b + 1)));
  }
  return std::nullopt;
}

DesktopColours current;

}  // namespace

DesktopColours ColoursFor(std::optional<std::string_view> themeName, bool portalHighContrast,
                          std::optional<std::uint32_t> background, std::optional<std::uint32_t> foreground) {
  if (themeName == "HighContrast") return HighContrast(0xFFFFFF, 0x000000);
  if (themeName == "HighContrastInverse") return HighContrast(0x000000, 0xFFFFFF);
  if (portalHighContrast) return HighContrast(0xFFFFFF, 0x000000);
  DesktopColours c;
  if (!background && !foreground) return c;
  // The bevels from the face, as the classic scheme has them from its grey:
  // the shadow a third of the way to black (C0 gives 80), the highlight
  // white, the outer edge black; greyed text half way to the text; the hints
  // in the window's own pair.
  const std::uint32_t face = background.value_or(c.buttons.face), text = foreground.value_or(c.buttons.text);
  c.buttons = {text, Towards(face, 1, 3, 0x000000), face, 0xFFFFFF, Towards(face, 1, 2, text), false};
  c.darkShadow = 0x000000;
  c.hintFace = face;
  c.hintText = text;
  c.classic = false;
  return c;
}

std::optional<std::uint32_t> ResourceColour(const char* resources, const char* name) {
  if (!resources || !*resources) return std::nullopt;
  static const bool initialised = (XrmInitialize(), true);
  (void)initialised;
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (!database) return std::nullopt;
  const std::string instance = std::string("quirandel.") + name;
  std::string klass = std::string("Quirandel.") + name;
  klass[10] = static_cast<char>(std::toupper(static_cast<unsigned char>(klass[10])));
  char* type = nullptr;
  XrmValue value{};
  std::optional<std::uint32_t> colour;
  if (XrmGetResource(database, instance.c_str(), klass.c_str(), &type, &value) && value.addr) {
    // The value's bytes up to its end or its first NUL, whatever they hold.
    std::string_view text(value.addr, value.size);
    colour = ParseColour(text.substr(0, text.find('\0')));
  }
  XrmDestroyDatabase(database);
  return colour;
}

DesktopColours ColoursFrom(const char* resources, const std::optional<std::string>& xsettingsBlock,
                           bool portalHighContrast) {
  std::optional<std::string_view> theme;
  if (xsettingsBlock)
    theme = XSettingsString(reinterpret_cast<const unsigned char*>(xsettingsBlock->data()), xsettingsBlock->size(),
                            "Net/ThemeName");
  return ColoursFor(theme, portalHighContrast, ResourceColour(resources, "background"),
                    ResourceColour(resources, "foreground"));
}

const DesktopColours& Colours() { return current; }

Fl_Color FlColour(std::uint32_t rgb) {
  return fl_rgb_color(static_cast<uchar>(rgb >> 16), static_cast<uchar>(rgb >> 8), static_cast<uchar>(rgb));
}

void SetColours(const DesktopColours& colours) {
  current = colours;
  const std::uint32_t face = colours.buttons.face, text = colours.buttons.text;
  // FLTK's grey ramp follows the face (the box's buttons draw their edges
  // from it); Fl::background keeps every channel off 0 and 255, so the face
  // itself is set exactly after it.
  Fl::background(static_cast<uchar>(face >> 16), static_cast<uchar>(face >> 8), static_cast<uchar>(face));
  if (!colours.classic) Fl::set_color(FL_BACKGROUND_COLOR, face << 8);
  Fl::foreground(static_cast<uchar>(text >> 16), static_cast<uchar>(text >> 8), static_cast<uchar>(text));
  Fl_Tooltip::color(FlColour(colours.hintFace));
  Fl_Tooltip::textcolor(FlColour(colours.hintText));
}

}  // namespace fltk_backend
