#pragma once

// A label's text as a screen reader reads it: characters, words and the
// lines as they are drawn, with where each character is on the screen.

#include <optional>
#include <string>
#include <vector>

#include "vcl/fltk/atspi/tree.h"

namespace fltk_backend::atspi {

struct TextRange {
  int start = 0, end = 0;  // in characters
};

class TextModel {
public:
  // Offsets count Unicode characters; `lines` are the drawn lines of `utf8`.
  TextModel(std::string utf8, const std::vector<TextLine>& lines, Rect origin, int lineHeight);

  int Length() const { return static_cast<int>(byteOf_.size()) - 1; }
  std::string Slice(TextRange range) const;  // clamped to the text
  char32_t CharacterAt(int offset) const;     // 0 out of range
  std::optional<Rect> CharacterRect(int offset) const;
  int OffsetAt(int x, int y) const;           // -1 where no character is

  // AT-SPI's boundaries (0 char, 1 word start, 2 word end, 3 sentence start,
  // 4 sentence end, 5 line start, 6 line end) and granularities (0 char,
  // 1 word, 2 sentence, 3 line, 4 paragraph), about an offset in the text.
  std::optional<TextRange> AtBoundary(int offset, unsigned boundary) const;
  std::optional<TextRange> AtGranularity(int offset, unsigned granularity) const;

private:
  bool IsSpace(int offset) const;
  int LineOf(int offset) const;
  TextRange Paragraph(int offset) const;

  std::string utf8_;
  std::vector<std::size_t> byteOf_;  // each character's first byte, and the end
  std::vector<int> lineStart_;       // each drawn line's first character, and the end
  std::vector<Rect> rects_;          // each character's cell on the screen
};

// The text of a label, laid out as it is drawn now; nullopt for other objects.
std::optional<TextModel> TextOf(const Node& node);

}  // namespace fltk_backend::atspi
