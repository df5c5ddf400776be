/*
 * Hands the shared layout functions a width callback, so that lines and tab stops follow FLTK's
 * font measurements.
 */
#include "vcl/fltk/text_layout.h"

#include <FL/fl_draw.H>

#include "vcl/fltk/native.h"

namespace fltk_backend {

namespace {

int MeasuredWidth(std::string_view text) {
  // Rounds to the nearest pixel: 12.4 gives 12, 12.6 gives 13.
  return static_cast<int>(fl_width(text.data(), static_cast<int>(text.size())) + 0.5);
}

}  // namespace

int DesignTabStop() { return Scale(8 * 5); }

std::vector<TextLine> LayOutText(std::string_view utf8, int width, TabStops tabs) {
  return LayOutLines(utf8, width, tabs, MeasuredWidth);
}

TabStops FittedTabStopsFor(std::string_view utf8, int width, TabStops design) {
  return FittedTabStops(utf8, width, design, MeasuredWidth);
}

}  // namespace fltk_backend
