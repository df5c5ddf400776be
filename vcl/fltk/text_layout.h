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
// stop of eight average character widths. Measures with the current fl_font.
std::vector<TextLine> LayOutText(std::string_view utf8, int width);

}  // namespace fltk_backend
