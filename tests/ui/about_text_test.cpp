// The About text: its layout of lines, terms and TABs, in single bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/uAbout.h"

namespace {

// Splits at each '\n' and keeps empty lines, so the index into the result is the line's place in
// the text. There is always at least one element: "" gives one empty line, and "a\n" gives "a" and
// "".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    // The last piece has no '\n' after it; npos as the length makes substr take all that is left.
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

TEST(AboutText, HasItsLinesInOrder) {
  const std::string text = AboutText;
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_NE(text.back(), '\n');
  std::vector<std::string> lines = Lines(text);
  // This has to be an ASSERT: the checks below index up to lines[15].
  ASSERT_EQ(lines.size(), 16u);

  const std::string& intro = lines[0];
  EXPECT_GT(intro.size(), 250u);
  EXPECT_LT(intro.size(), 330u);
  EXPECT_EQ(intro.substr(intro.size() - 6), "e.....") << "ends with five points";

  struct Row {
    // Counted from 0, as an index into lines; the trace adds 1 for the reader.
    std::size_t line;
    const char* starts;  // "" for an empty line
  };
  const Row rows[] = {
      {1, ""},  {3, ""},  {4, "Puntini Blu\t"},          {5, ""},
      {6, "Dendroide:\t"},        {7, ""},  {8, "Finestra:\t"},            {9, ""},
      {10, "Isola:\t\t"},         {11, ""}, {12, "Punti translucidi:\t"}, {13, ""},
      {14, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line + 1);
    const std::string& line = lines[row.line];
    if (*row.starts == '\0') {
      EXPECT_TRUE(line.empty());
    } else {
      // rfind with position 0 can match only at the very start, so this is a prefix test.
      EXPECT_EQ(line.rfind(row.starts, 0), 0u) << line;
      EXPECT_GT(line.size(), std::string(row.starts).size() + 10) << "a definition follows";
    }
  }
  EXPECT_EQ(lines[2], "Termini :");
  EXPECT_EQ(lines[10].find("\t\t\t"), std::string::npos);
  EXPECT_NE(lines[15].find("1999"), std::string::npos);
  EXPECT_EQ(lines[15].find('\t'), std::string::npos);
}

TEST(AboutText, IsSingleByteWindows1252) {
  // Accented letters are single bytes: no UTF-8 sequence, no undefined byte.
  for (const char* p = AboutText; *p; ++p) {
    // Where char is signed, a byte such as 0xE8 would be negative and fail the >= 0x20 check
    // below.
    unsigned char byte = static_cast<unsigned char>(*p);
    SCOPED_TRACE(testing::Message() << "offset " << (p - AboutText));
    // UTF-8 would write the same letter as 0xC3 0xA8, and its second byte falls in this range.
    EXPECT_FALSE(byte >= 0x80 && byte < 0xC0) << "continuation or control byte";
    EXPECT_TRUE(byte >= 0x20 || byte == '\t' || byte == '\n');
  }
  EXPECT_NE(std::string(AboutText).find("\xE8"), std::string::npos) << "\"\xE8\" as one byte";
}

}  // namespace
