// The pixel art and the drawn edges at the display's scale: whole pixels only.
#include <FL/Fl_Pixmap.H>

#include <string>

#include "resources/pixmaps.h"
#include "vcl/fltk/desktop_colours.h"
#include "vcl/fltk/native.h"

namespace fltk_backend {

int LineWidth() { return (Scale(96) + 48) / 96; }

int ArtScalePercent() {
  // The largest set of art that fits the scaled controls: drawn at 100 % and
  // 150 %, doubled from 100 % for 200 %.
  int percent = Scale(100);
  return percent >= 200 ? 200 : percent >= 150 ? 150 : 100;
}

std::unique_ptr<Fl_Pixmap> LoadScaledPixmap(const std::string& name) {
  const int percent = ArtScalePercent();
  const ButtonColours* mapped = Colours().classic ? nullptr : &Colours().buttons;
  if (percent == 150 && FindPixmap(name + "_150")) return LoadTransparentPixmap((name + "_150").c_str(), mapped);
  std::unique_ptr<Fl_Pixmap> art = LoadTransparentPixmap(name.c_str(), mapped);
  if (!art || percent != 200) return art;
  // Fl_Pixmap::copy picks the nearest pixel: at twice the size, each one doubled.
  return std::unique_ptr<Fl_Pixmap>(static_cast<Fl_Pixmap*>(art->copy(2 * art->w(), 2 * art->h())));
}

}  // namespace fltk_backend
