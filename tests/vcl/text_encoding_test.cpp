// What other processes are sent is valid UTF-8, whatever the bytes were: a
// file name, a text from elsewhere. Well-formed text passes unchanged; each
// byte that does not begin a well-formed sequence becomes U+FFFD.
#include <gtest/gtest.h>

#include <string>

#include "vcl/common/text_encoding.h"

namespace {

TEST(ValidUtf8, KeepsWellFormedTextAndReplacesEveryIllFormedByte) {
  const std::string bad = "\xEF\xBF\xBD";
  const struct {
    const char* what;
    std::string in, out;
  } rows[] = {
      {"ASCII", "Quirandel", "Quirandel"},
      {"two, three and four bytes", "pi\xC3\xB9 \xE2\x82\xAC \xF0\x9F\x8C\xB5", "pi\xC3\xB9 \xE2\x82\xAC \xF0\x9F\x8C\xB5"},
      {"the edges", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
      {"a Windows-1252 file name", "quirandel-pi\xF9", "quirandel-pi" + bad},
      {"a stray continuation", "a\x80z", "a" + bad + "z"},
      {"a sequence cut short", "a\xE2\x82", "a" + bad + bad},
      {"a sequence cut by ASCII", "\xE2x", bad + "x"},
      {"overlong forms", "\xC0\xAF\xE0\x80\xAF", bad + bad + bad + bad + bad},
      {"a surrogate", "\xED\xA0\x80", bad + bad + bad},
      {"past U+10FFFF", "\xF4\x90\x80\x80\xF5\x80", bad + bad + bad + bad + bad + bad},
      {"an empty text", "", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(ValidUtf8(row.in), row.out) << row.what;
}

}  // namespace
