/*
 * Breaks text into lines of positioned runs, and fits tab stops to a face's real widths. LayOut
 * splits the text at line feeds and hands each paragraph to a LineBuilder, which places words and
 * TABs from left to right and counts the TABs that the clearance pushed to a further stop.
 * LayOutLines keeps the lines and drops the count; FittedTabStops does the reverse, laying out the
 * whole text once for each spacing it tries.
 */
#include "vcl/common/text_layout.h"

#include <algorithm>

namespace {

class LineBuilder {
public:
  // Raising both tab values to at least 1 keeps Tab from dividing by zero. The lines and the
  // measure are held by reference and must outlive the builder.
  LineBuilder(std::vector<TextLine>& lines, int width, TabStops tabs, const TextMeasure& measure)
      : lines_(lines), width_(width), every_(std::max(tabs.every, 1)), clearance_(std::max(tabs.clearance, 1)),
        measure_(measure) {}

  // The TABs that did not land on the first stop past the text before them.
  int MovedOnTabs() const { return movedOn_; }

  void Paragraph(std::string_view text) {
    lines_.emplace_back();
    x_ = 0;
    pendingSpaces_.clear();
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] == '\t') {
        Tab();
        ++i;
      } else if (text[i] == ' ') {
        Space();
        ++i;
      } else {
        std::size_t end = text.find_first_of(" \t", i);
        if (end == std::string_view::npos) end = text.size();
        Word(text.substr(i, end - i));
        i = end;
      }
    }
  }

private:
  TextLine& Line() { return lines_.back(); }

  void Tab() {
    const int next = (x_ / every_ + 1) * every_;
    // With stops every 32 and a clearance of 3, text ending at 29 goes to 32, but text ending at
    // 30 goes to 64 and counts as moved on.
    const int clear = ((x_ + clearance_ - 1) / every_ + 1) * every_;
    if (clear != next) ++movedOn_;
    x_ = clear;
    Line().runs.push_back({x_, ""});
  }

  void Space() { pendingSpaces_ += ' '; }

  void Word(std::string_view word) {
    int spaces = measure_(pendingSpaces_);
    int wordWidth = measure_(word);
    bool lineHasText = Line().width > 0;
    // A word wider than the whole line stays on a line that has no text yet and overruns it, since
    // wrapping would only leave an empty line behind. Spaces at a break are dropped, so the new
    // line starts at 0.
    if (lineHasText && x_ + spaces + wordWidth > width_) {
      lines_.emplace_back();
      x_ = 0;
      pendingSpaces_.clear();
      spaces = 0;
    }
    if (Line().runs.empty()) Line().runs.push_back({x_, ""});
    TextRun& run = Line().runs.back();
    run.text += pendingSpaces_;
    run.text += word;
    pendingSpaces_.clear();
    x_ += spaces + wordWidth;
    run.width = x_ - run.x;
    Line().width = x_;
  }

  std::vector<TextLine>& lines_;
  int width_;
  int every_, clearance_;
  const TextMeasure& measure_;
  int movedOn_ = 0;
  int x_ = 0;
  std::string pendingSpaces_;
};

// The lines, and how many TABs the clearance moved on to a further stop.
int LayOut(std::string_view utf8, int width, TabStops tabs, const TextMeasure& measure, std::vector<TextLine>& lines) {
  LineBuilder builder(lines, width, tabs, measure);
  std::size_t start = 0;
  while (true) {
    std::size_t end = utf8.find('\n', start);
    // Text without a line feed still makes one line, and a line feed at the end adds an empty one.
    builder.Paragraph(utf8.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return builder.MovedOnTabs();
}

}  // namespace

int TabClearance(int lineHeight) { return (lineHeight + 4) / 5; }

std::vector<TextLine> LayOutLines(std::string_view utf8, int width, TabStops tabs, const TextMeasure& measure) {
  std::vector<TextLine> lines;
  LayOut(utf8, width, tabs, measure, lines);
  return lines;
}

TabStops FittedTabStops(std::string_view utf8, int width, TabStops design, const TextMeasure& measure) {
  if (utf8.find('\t') == std::string_view::npos) return design;
  // The narrowest spacing that works is taken: a design of 64 tries 64 to 72.
  for (int every = design.every; every <= design.every + design.every / 8; ++every) {
    std::vector<TextLine> lines;
    if (LayOut(utf8, width, {every, design.clearance}, measure, lines) == 0) return {every, design.clearance};
  }
  return design;
}

std::string JoinedRuns(const TextLine& line) {
  std::string joined;
  for (const TextRun& run : line.runs) joined += (&run == &line.runs.front() ? "" : "\t") + run.text;
  return joined;
}

int SqueezedBefore(const TextRun& run, std::size_t byte) {
  const auto spaces = [&](std::size_t end) {
    return static_cast<int>(std::count(run.text.begin(), run.text.begin() + static_cast<std::ptrdiff_t>(end), ' '));
  };
  const int gaps = spaces(run.text.size());
  if (run.squeeze == 0 || gaps == 0) return 0;
  // Adding half the gaps rounds to the nearest pixel, and the last space brings the total to the
  // full squeeze: 5 pixels over 3 spaces give 2, 3, then 5.
  return (run.squeeze * spaces(std::min(byte, run.text.size())) + gaps / 2) / gaps;
}
