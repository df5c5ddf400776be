#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A piece of a line drawn from x; a TAB starts a new run at the next tab stop.
struct TextRun {
  int x = 0;
  std::string text;  // UTF-8
  int squeeze = 0;   // pixels taken out of its spaces, so that it ends where it must
  int width = 0;     // from x to where its last character ends, as drawn
};

struct TextLine {
  std::vector<TextRun> runs;
  int width = 0;
};

// How wide a piece of UTF-8 text is drawn, in pixels.
using TextMeasure = std::function<int(std::string_view)>;

// Lays out text as the window system's static text does: a line feed breaks
// the line, long lines wrap at word boundaries, a TAB advances to the next
// multiple of tabStop pixels.
std::vector<TextLine> LayOutLines(std::string_view utf8, int width, int tabStop, const TextMeasure& measure);

// A line's words: its runs' texts, joined by TABs.
std::string JoinedRuns(const TextLine& line);
