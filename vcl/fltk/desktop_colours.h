#pragma once

// The colours the desktop asks for, from where Linux desktops state them, in
// this order: a high-contrast theme in XSETTINGS' Net/ThemeName (GNOME, MATE
// and Xfce: "HighContrast" dark on light, "HighContrastInverse" light on
// dark); else high contrast asked through the desktop portal (its
// appearance "contrast", portal_contrast.h: dark on light); else the X
// resources *background and *foreground (KDE writes its colour scheme there
// for programs that are not Qt, as anyone can with xrdb); else the classic
// grey the program has always had.

#include <FL/Enumerations.H>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vcl/common/glyph_colours.h"

namespace fltk_backend {

struct DesktopColours {
  ButtonColours buttons;             // face, text, bevels and the glyphs' mapping
  std::uint32_t darkShadow = 0x000000;  // a raised button's outer dark edge
  std::uint32_t hintFace = 0xFFFFE1, hintText = 0x000000;
  bool classic = true;  // nothing stated: every pixel as the program always drew it

  bool operator==(const DesktopColours&) const = default;
};

// From what the desktop states: a theme name, the portal's high contrast,
// and the resources' colours.
DesktopColours ColoursFor(std::optional<std::string_view> themeName, bool portalHighContrast,
                          std::optional<std::uint32_t> background, std::optional<std::uint32_t> foreground);

// The colour resource `name` ("background": *background, or
// quirandel.background) of a resource string, spelt as X spells colours in
// numbers (#RGB to #RRRRGGGGBBBB, rgb:R/G/B with 1 to 4 digits each). A named
// colour ("black") is not read: it would take the server to look it up.
std::optional<std::uint32_t> ResourceColour(const char* resources, const char* name);

// What a desktop states in its resources, its XSETTINGS block and its portal.
DesktopColours ColoursFrom(const char* resources, const std::optional<std::string>& xsettingsBlock,
                           bool portalHighContrast);

// The colours the windows are drawn in, and a change of them: FLTK's face,
// text and grey ramp, and the hints'. The windows are drawn again by the
// application (RecolourApplication).
const DesktopColours& Colours();
Fl_Color FlColour(std::uint32_t rgb);
void SetColours(const DesktopColours& colours);

}  // namespace fltk_backend
