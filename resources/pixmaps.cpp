/*
 * Compiles the XPM images into the program and finds them by name, searching a constant table from
 * the start. The table holds only pointers, so callers receive the included arrays themselves and
 * have nothing to free.
 */
#include "resources/pixmaps.h"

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
#include "resources/icon.xpm"
#include "resources/icon_16.xpm"
#include "resources/icon_48.xpm"

namespace {

struct NamedPixmap {
  std::string_view name;
  const char* const* xpm;
};

// A new image needs both its include above and a row here. Names must match exactly, including
// case: "PLAY_150" is found, "play_150" is not.
constexpr NamedPixmap kPixmaps[] = {
    {"MAINICON", icon_xpm},          {"PLAY", glyph_play_xpm},           {"START", glyph_start_xpm},
    {"STOP", glyph_stop_xpm},         {"HELP", glyph_help_xpm},           {"OK", glyph_ok_xpm},
    // Drawn again for 150 %; the icon also at the small and large sizes.
    {"PLAY_150", glyph_play_150_xpm}, {"START_150", glyph_start_150_xpm}, {"STOP_150", glyph_stop_150_xpm},
    {"HELP_150", glyph_help_150_xpm}, {"OK_150", glyph_ok_150_xpm},       {"MAINICON_16", icon_16_xpm},
    {"MAINICON_48", icon_48_xpm},
};

}  // namespace

const char* const* FindPixmap(std::string_view name) {
  for (const NamedPixmap& p : kPixmaps)
    if (p.name == name) return p.xpm;
  return nullptr;
}
