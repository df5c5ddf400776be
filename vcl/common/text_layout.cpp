#include "vcl/common/text_layout.h"

namespace {

class LineBuilder {
public:
  LineBuilder(std::vector<TextLine>& lines, int width, int tabStop, const TextMeasure& measure)
      : lines_(lines), width_(width), tabStop_(tabStop > 0 ? tabStop : 1), measure_(measure) {}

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
    x_ = (x_ / tabStop_ + 1) * tabStop_;
    Line().runs.push_back({x_, ""});
  }

  void Space() { pendingSpaces_ += ' '; }

  void Word(std::string_view word) {
    int spaces = measure_(pendingSpaces_);
    int wordWidth = measure_(word);
    bool lineHasText = Line().width > 0;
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
  int tabStop_;
  const TextMeasure& measure_;
  int x_ = 0;
  std::string pendingSpaces_;
};

}  // namespace

std::vector<TextLine> LayOutLines(std::string_view utf8, int width, int tabStop, const TextMeasure& measure) {
  std::vector<TextLine> lines;
  LineBuilder builder(lines, width, tabStop, measure);
  std::size_t start = 0;
  while (true) {
    std::size_t end = utf8.find('\n', start);
    builder.Paragraph(utf8.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string JoinedRuns(const TextLine& line) {
  std::string joined;
  for (const TextRun& run : line.runs) joined += (&run == &line.runs.front() ? "" : "\t") + run.text;
  return joined;
}
