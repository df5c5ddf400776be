#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fltk_backend {

// A piece of a line drawn from x; a TAB starts a new run at the next tab stop.
struct TextRun {
  int x = 0;
  std::string text;  // UTF-8
};

struct TextLine {
  std::vector<TextRun> runs;
  int width = 0;
};

// Lays out text as the window system's static text does: a line feed breaks
// the line, long lines wrap at word boundaries, a TAB advances to the next
// multiple of tabStop. Measures with the current fl_font.
std::vector<TextLine> LayOutText(std::string_view utf8, int width, int tabStop);

// The static text's tab stop: eight average characters of the forms' design
// font (five pixels each at 96 DPI), so that TABs line text up in the columns
// the forms were designed with, whatever face stands in for that font.
int DesignTabStop();

}  // namespace fltk_backend
