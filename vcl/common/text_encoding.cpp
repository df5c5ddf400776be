/*
 * Converts between the program's encodings one character at a time, and repairs UTF-8 that may be
 * malformed. The two Windows-1252 converters share CodePoint, the two that produce UTF-8 from
 * other encodings share AppendUtf8, and ValidUtf8 relies on SequenceLength to judge each sequence.
 */
#include "vcl/common/text_encoding.h"

namespace {

// 0x80..0x9F differ from Latin-1; 0 marks the five unassigned bytes.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char16_t CodePoint(unsigned char byte) {
  // Only this range needs the table; every other byte equals its code point.
  if (byte >= 0x80 && byte < 0xA0) {
    char16_t mapped = kHighControls[byte - 0x80];
    return mapped ? mapped : u'\uFFFD';
  }
  return byte;
}

// Picks the shortest form that holds c. For example, 0xE8 gives 0xC3 0xA8: the top two bits go in
// the first byte and the low six in the second.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::u16string Utf16FromWindows1252(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out += CodePoint(static_cast<unsigned char>(c));
  return out;
}

std::string Utf8FromWindows1252(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) AppendUtf8(out, CodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // Each half carries ten bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // extra step over i keeps the low half from being read again.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, c);
  }
  return out;
}

namespace {

// The length of the well-formed sequence at the front of `text`, or 0.
std::size_t SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Reads the first byte unchecked, so `text` must not be empty; ValidUtf8's loop sees to that.
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 only values past the
  // Unicode range, so they get 0, as continuation bytes do.
  std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  // Must come before the later bytes are read, as a cut sequence would run past the end.
  if (length == 0 || text.size() < length) return 0;
  // The second byte's range rules out overlong forms, surrogates and
  // anything past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    if (std::size_t length = SequenceLength(text)) {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    } else {
      out += "\xEF\xBF\xBD";
      // Skips one byte, not the length the lead byte promised, so that good text after a broken
      // sequence survives: 0xE2 0x82 0x41 gives two replacement characters and then "A".
      text.remove_prefix(1);
    }
  }
  return out;
}
