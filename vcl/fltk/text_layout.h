#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vcl/common/text_layout.h"

namespace fltk_backend {

using ::TabStops;
using ::TextLine;
using ::TextRun;

// LayOutLines and FittedTabStops, measured with the current fl_font.
std::vector<TextLine> LayOutText(std::string_view utf8, int width, TabStops tabs);
TabStops FittedTabStopsFor(std::string_view utf8, int width, TabStops design);

// The static text's tab stop: eight average characters of the forms' design
// font (five pixels each at 96 DPI), so that TABs line text up in the columns
// the forms were designed with, whatever face stands in for that font.
int DesignTabStop();

}  // namespace fltk_backend
