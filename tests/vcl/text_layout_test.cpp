// Where a TAB sends the text after it: the next stop, as the window system's
// static text has it, unless that stop lies closer than the clearance to the
// text before it; and the stops a pane fits to a text, so that every TAB of
// it keeps the clearance on a stop of the same column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/common/text_layout.h"

namespace {

// Every character one pixel wide, but 'W' forty.
int Measure(std::string_view text) {
  int width = 0;
  for (char c : text) width += c == 'W' ? 40 : 1;
  return width;
}

// Lines of a term of each width, a TAB and a word.
std::string TermsOf(std::vector<int> widths) {
  std::string text;
  for (int width : widths) text += "W" + std::string(width - 40, 'a') + "\tc\n";
  return text;
}

// Where each run of the first line starts.
std::vector<int> RunStarts(const std::vector<TextLine>& lines) {
  std::vector<int> starts;
  for (const TextRun& run : lines.front().runs) starts.push_back(run.x);
  return starts;
}

TEST(TabStops, TakeTheTextAfterATabToTheFirstStopClearOfTheTextBefore) {
  const struct {
    const char* what;
    std::string text;
    TabStops tabs;
    std::vector<int> starts;
  } rows[] = {
      {"short text, the first stop", "ab\tc", {40, 3}, {0, 40}},
      {"text ending on a stop, the next", "W\tc", {40, 1}, {0, 80}},
      {"text the clearance from a stop, that stop", "W" + std::string(37, 'a') + "\tc", {40, 3}, {0, 80}},
      {"text closer, the next stop", "W" + std::string(38, 'a') + "\tc", {40, 3}, {0, 120}},
      {"two TABs, two stops", "ab\t\tc", {40, 3}, {0, 40, 80}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(RunStarts(LayOutLines(row.text, 1000, row.tabs, Measure)), row.starts) << row.what;
}

TEST(TabStops, FitATextSoThatEveryTabKeepsItsColumnClear) {
  const struct {
    const char* what;
    std::string text;
    int every;
  } rows[] = {
      {"no TAB", "W" + std::string(39, 'a') + " c", 40},
      {"every TAB clear at the design's stops", "ab\tc\nWab\tc", 40},
      // 79 pixels of text: at 40 its stop is a pixel away, at 41 three.
      {"a term a pixel short of its stop", "ab\tc\nW" + std::string(39, 'a') + "\tc", 41},
      // Terms of 79, 81 ... 89 pixels: at every spacing from 40 to 45 one of
      // them ends a pixel before its stop.
      {"no spacing within an eighth", TermsOf({79, 81, 83, 85, 87, 89}), 40},
  };
  for (const auto& row : rows) EXPECT_EQ(FittedTabStops(row.text, 1000, {40, 3}, Measure).every, row.every) << row.what;
}

TEST(TabStops, KeepAFifthOfALineClear) {
  EXPECT_EQ(TabClearance(13), 3);
  EXPECT_EQ(TabClearance(25), 5);
  EXPECT_EQ(TabClearance(26), 6);
}

}  // namespace

namespace {

// A squeezed run's words stand closer, word by word, its last word by the
// whole squeeze: where the pane draws each word and where a screen reader is
// told each character is.
TEST(SqueezedRun, ItsSpacesGiveUpTheSqueezeWordByWord) {
  TextRun run{0, "uno due tre", 3};
  EXPECT_EQ(SqueezedBefore(run, 0), 0) << "the first word where it is";
  EXPECT_EQ(SqueezedBefore(run, 3), 0) << "the space after it too";
  EXPECT_EQ(SqueezedBefore(run, 4), 2) << "half of three, rounded";
  EXPECT_EQ(SqueezedBefore(run, 8), 3) << "the last word by the whole squeeze";
  EXPECT_EQ(SqueezedBefore(run, 11), 3) << "and the run's end";
  EXPECT_EQ(SqueezedBefore(run, 99), 3) << "past the end: the end";
  EXPECT_EQ(SqueezedBefore(TextRun{0, "una", 2}, 3), 0) << "no space to take it from";
  EXPECT_EQ(SqueezedBefore(TextRun{0, "uno due", 0}, 7), 0) << "not squeezed";
}

}  // namespace
