#include "resources/pixmaps.h"

#include "resources/glyph_help.xpm"
#include "resources/glyph_ok.xpm"
#include "resources/glyph_play.xpm"
#include "resources/glyph_start.xpm"
#include "resources/glyph_stop.xpm"
#include "resources/icon.xpm"

namespace {

struct NamedPixmap {
  std::string_view name;
  const char* const* xpm;
};

constexpr NamedPixmap kPixmaps[] = {
    {"MAINICON", icon_xpm},  {"PLAY", glyph_play_xpm}, {"START", glyph_start_xpm},
    {"STOP", glyph_stop_xpm}, {"HELP", glyph_help_xpm}, {"OK", glyph_ok_xpm},
};

}  // namespace

const char* const* FindPixmap(std::string_view name) {
  for (const NamedPixmap& p : kPixmaps)
    if (p.name == name) return p.xpm;
  return nullptr;
}
