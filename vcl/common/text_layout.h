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

// Where a TAB goes: to the first multiple of `every` pixels that lies at
// least `clearance` pixels past the text before it. With a clearance of 1, a
// TAB that ends text exactly on a stop goes on to the next one, as the window
// system's static text has it.
struct TabStops {
  int every = 0;
  int clearance = 1;
};

// The clearance that keeps a TAB's text visibly apart from the text before
// it at any size: a fifth of the face's line height, rounded up (3 pixels in
// 13-pixel lines, about a space).
int TabClearance(int lineHeight);

// Lays out text as the window system's static text does: a line feed breaks
// the line, long lines wrap at word boundaries, a TAB advances to its stop.
std::vector<TextLine> LayOutLines(std::string_view utf8, int width, TabStops tabs, const TextMeasure& measure);

// The design's stops, or stops up to an eighth further apart, the nearest at
// which every TAB of the text keeps the clearance on its own: so that a face
// a little wider than the design's keeps the text's columns, each of them a
// little further on. Where no such stops are, the design's, at which a TAB
// that would come too close goes on to the next stop.
TabStops FittedTabStops(std::string_view utf8, int width, TabStops design, const TextMeasure& measure);

// How many of a run's squeezed pixels its spaces before `byte` give up: the
// squeeze shared out word by word, so that the run's last word ends `squeeze`
// pixels to the left of where the face would put it.
int SqueezedBefore(const TextRun& run, std::size_t byte);

// A line's words: its runs' texts, joined by TABs.
std::string JoinedRuns(const TextLine& line);
