#pragma once

#include <string_view>

// The program's pixel art, by the resource names the Windows build gives it:
// "MAINICON", "PLAY", "START", "STOP", "HELP", "OK", each glyph drawn again
// for 150 % as NAME_150, and the icon at 16 and 48 pixels as MAINICON_16 and
// MAINICON_48. Each is an XPM array;
// nullptr for any other name. The glyphs' transparent colour is the colour
// of their bottom-left pixel (olive, or the button-face silver for "OK").
const char* const* FindPixmap(std::string_view name);
