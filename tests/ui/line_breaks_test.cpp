// At every DPI each text breaks into the lines it has at 96 DPI on the same
// system, and every line fits its pane. The run at 96 DPI writes its lines to
// the file named by QUIRANDEL_LINES_RECORD; the runs at other DPIs compare
// theirs with the file named by QUIRANDEL_LINES_AT_96_DPI.
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "program_fixture.h"

namespace quirandel_test {
namespace {

struct PaneText {
  std::string label;
  const TStaticText* pane;
  const char* windows1252;
};

std::vector<PaneText> EveryText() {
  std::vector<PaneText> texts;
  for (int n = 1; n <= kCoupletCount; ++n) {
    texts.push_back({"couplet " + std::to_string(n) + ".1", Form1->char1, GetCouplet(n)->text1});
    texts.push_back({"couplet " + std::to_string(n) + ".2", Form1->char2, GetCouplet(n)->text2});
  }
  texts.push_back({"about", Form2->StaticText1, AboutText});
  return texts;
}

// Each text's label on a line of its own, then its lines, each after "| ".
std::map<std::string, std::string> Read(std::istream& in) {
  std::map<std::string, std::string> lines;
  std::string row, label;
  while (std::getline(in, row)) {
    if (row.rfind("| ", 0) == 0) {
      lines[label] += row.substr(2) + "\n";
    } else {
      lines[label = row];
    }
  }
  return lines;
}

TEST(PaneLines, BreakAsAt96DpiAndFitTheirPane) {
  const char* record = std::getenv("QUIRANDEL_LINES_RECORD");
  const char* expected = std::getenv("QUIRANDEL_LINES_AT_96_DPI");
  if (!record && !expected) GTEST_SKIP() << "run by CTest at each DPI, after the run at 96 DPI";
  std::map<std::string, std::string> at96;
  if (expected) {
    std::ifstream in(expected);
    ASSERT_TRUE(in) << expected;
    at96 = Read(in);
  }
  std::ostringstream shown;
  RunProgram([&] {
    for (const PaneText& text : EveryText()) {
      SCOPED_TRACE(text.label);
      TextLayout layout = LayoutOf(*text.pane, text.windows1252);
      EXPECT_LE(layout.widestLine, layout.areaWidth);
      EXPECT_LE(layout.textHeight, layout.areaHeight);
      std::string lines;
      for (const std::string& line : layout.lineTexts) lines += line + "\n";
      if (expected) {
        EXPECT_EQ(lines, at96[text.label]);
      }
      shown << text.label << "\n";
      for (const std::string& line : layout.lineTexts) shown << "| " << line << "\n";
    }
  });
  if (record) {
    std::ofstream out(record);
    out << shown.str();
    ASSERT_TRUE(out.good()) << record;
  }
}

}  // namespace
}  // namespace quirandel_test
