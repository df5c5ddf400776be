/*
 * Maps a label's UTF-8 text onto character offsets, drawn lines and screen cells, and answers
 * questions about ranges of it. The constructor makes one pass that matches the drawn runs to the
 * text and fills the tables; the queries afterwards only read them. Offsets run from 0 to
 * Length(), the last being the place after the final character. TextOf builds a new model on each
 * call, and the drawing font must be selected before it does, since the constructor measures with
 * FLTK's current one.
 */
#include "vcl/fltk/atspi/text_model.h"

#include <FL/fl_draw.H>

#include <algorithm>

#include "vcl/fltk/native.h"
#include "vcl/fltk/pane_widget.h"

namespace fltk_backend::atspi {

namespace {

bool Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

TextModel::TextModel(std::string utf8, const std::vector<TextLine>& lines, Rect origin, int lineHeight)
    : utf8_(std::move(utf8)) {
  for (std::size_t i = 0; i < utf8_.size(); ++i)
    if (!Continuation(static_cast<unsigned char>(utf8_[i]))) byteOf_.push_back(i);
  // For "aé", bytes 61 C3 A9, the table becomes {0, 1, 3}: two starts and the end, which is why
  // Length() is its size less one.
  byteOf_.push_back(utf8_.size());
  // Finds the last character that starts at or before the byte: with {0, 1, 3}, byte 2 gives
  // character 1, and byte 3, the end, gives 2.
  auto charAt = [&](std::size_t byte) {
    return static_cast<int>(std::upper_bound(byteOf_.begin(), byteOf_.end(), byte) - byteOf_.begin()) - 1;
  };
  const int n = Length();
  rects_.assign(static_cast<std::size_t>(n), Rect{});
  // The layout keeps every drawn character in order and drops only white
  // space: each drawn byte is the next byte of the text that equals it.
  std::size_t cursor = 0;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    if (line > 0) {
      // A line begins at its first word; the white space before it, up to
      // and with the end of a paragraph, belongs to the line before.
      std::size_t next = cursor;
      while (next < utf8_.size() && (utf8_[next] == ' ' || utf8_[next] == '\t')) ++next;
      // Just one newline is taken for each line, so blank lines keep their own: "a\n\nb" drawn as
      // three lines starts them at 0, 2 and 3.
      cursor = next < utf8_.size() && utf8_[next] == '\n' ? next + 1 : next;
    }
    lineStart_.push_back(charAt(cursor));
    const int top = origin.y + static_cast<int>(line) * lineHeight;
    int penX = origin.x;
    for (const TextRun& run : lines[line].runs) {
      penX = origin.x + run.x;
      for (std::size_t i = 0; i < run.text.size();) {
        std::size_t length = 1;
        while (i + length < run.text.size() && Continuation(static_cast<unsigned char>(run.text[i + length]))) ++length;
        // Searching from the cursor keeps a repeated letter from matching an earlier place. When
        // nothing is found the rest of the run is given up and the cursor stays, so the next run
        // searches from there.
        std::size_t found = utf8_.find(run.text.substr(i, length), cursor);
        if (found == std::string::npos) break;
        // Characters skipped over (a TAB's white space) sit where the pen is.
        for (std::size_t skipped = cursor; skipped < found; ++skipped)
          if (!Continuation(static_cast<unsigned char>(utf8_[skipped])))
            rects_[static_cast<std::size_t>(charAt(skipped))] = {penX, top, 0, lineHeight};
        // Where the pane draws it: a squeezed run's words stand closer.
        int left = origin.x + run.x + static_cast<int>(fl_width(run.text.c_str(), static_cast<int>(i)) + 0.5) -
                   SqueezedBefore(run, i);
        // Both edges are measured from the run's start, not added up character by character, so
        // rounding errors do not pile up and neighbouring cells meet.
        int right = origin.x + run.x +
                    static_cast<int>(fl_width(run.text.c_str(), static_cast<int>(i + length)) + 0.5) -
                    SqueezedBefore(run, i + length);
        rects_[static_cast<std::size_t>(charAt(found))] = {left, top, right - left, lineHeight};
        penX = right;
        cursor = found + length;
        i += length;
      }
    }
  }
  // Even with no lines drawn there is one start and one end, because AtBoundary reads a line's
  // entry and the one after it.
  if (lineStart_.empty()) lineStart_.push_back(0);
  lineStart_.push_back(n);
}

// A negative end means the end of the text, while a negative start counts as 0; an empty or
// reversed range gives an empty string.
std::string TextModel::Slice(TextRange range) const {
  int n = Length();
  int start = std::clamp(range.start, 0, n), end = range.end < 0 ? n : std::clamp(range.end, 0, n);
  if (start >= end) return {};
  return utf8_.substr(byteOf_[static_cast<std::size_t>(start)],
                      byteOf_[static_cast<std::size_t>(end)] - byteOf_[static_cast<std::size_t>(start)]);
}

char32_t TextModel::CharacterAt(int offset) const {
  if (offset < 0 || offset >= Length()) return 0;
  std::string c = Slice({offset, offset + 1});
  auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(c[i])); };
  if (c.size() == 1) return byte(0);
  // The lead byte carries 5 bits and the next one 6: C3 A9 gives 3 << 6 | 0x29, which is E9.
  if (c.size() == 2) return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
  if (c.size() == 3) return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
  return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
}

std::optional<Rect> TextModel::CharacterRect(int offset) const {
  if (offset < 0 || offset >= Length()) return std::nullopt;
  return rects_[static_cast<std::size_t>(offset)];
}

int TextModel::OffsetAt(int x, int y) const {
  for (int i = 0; i < Length(); ++i)
    if (rects_[static_cast<std::size_t>(i)].Contains(x, y)) return i;
  return -1;
}

bool TextModel::IsSpace(int offset) const {
  char32_t c = CharacterAt(offset);
  return c == ' ' || c == '\t' || c == '\n';
}

int TextModel::LineOf(int offset) const {
  auto after = std::upper_bound(lineStart_.begin(), lineStart_.end() - 1, offset);
  return std::max(0, static_cast<int>(after - lineStart_.begin()) - 1);
}

// The newline is left out, and an offset on one belongs to the paragraph it ends: in "ab\ncd",
// offset 2 gives {0, 2} and offset 3 gives {3, 5}.
TextRange TextModel::Paragraph(int offset) const {
  int start = offset, end = offset;
  while (start > 0 && CharacterAt(start - 1) != '\n') --start;
  while (end < Length() && CharacterAt(end) != '\n') ++end;
  return {start, end};
}

std::optional<TextRange> TextModel::AtBoundary(int offset, unsigned boundary) const {
  const int n = Length();
  if (offset < 0 || offset > n) return std::nullopt;
  auto wordStart = [&](int i) { return i < n && !IsSpace(i) && (i == 0 || IsSpace(i - 1)); };
  auto wordEnd = [&](int i) { return i > 0 && !IsSpace(i - 1) && (i == n || IsSpace(i)); };
  switch (boundary) {
    case 0:
      return offset < n ? TextRange{offset, offset + 1} : TextRange{n, n};
    case 1:
    case 2: {
      // From the boundary at or before the offset to the next one after it.
      auto isBoundary = [&](int i) { return boundary == 1 ? wordStart(i) : wordEnd(i); };
      // In "ab cd", word starts about offset 1 give {0, 3}, with the space after the word; word
      // ends about offset 3 give {2, 5}, with the space before it.
      int start = offset, end = offset + 1;
      while (start > 0 && !isBoundary(start)) --start;
      while (end < n && !isBoundary(end)) ++end;
      // At offset n the end began as n + 1, hence the limit.
      return TextRange{start, std::min(end, n)};
    }
    case 3:
    case 4:
      return Paragraph(std::min(offset, std::max(0, n - 1)));
    case 5:
    case 6: {
      // The end offset is answered with the last character's line: for "a\n" drawn as two lines,
      // offset 2 gives {0, 2} and not the empty {2, 2}.
      int line = LineOf(offset == n && n > 0 ? n - 1 : offset);
      return TextRange{lineStart_[static_cast<std::size_t>(line)], lineStart_[static_cast<std::size_t>(line) + 1]};
    }
    default:
      return std::nullopt;
  }
}

std::optional<TextRange> TextModel::AtGranularity(int offset, unsigned granularity) const {
  const int n = Length();
  if (offset < 0 || offset > n) return std::nullopt;
  switch (granularity) {
    case 0:
      return AtBoundary(offset, 0);
    case 1: {
      // The word the offset is in, or the next one after white space.
      int start = offset;
      while (start < n && IsSpace(start)) ++start;
      if (start == n) return TextRange{n, n};
      while (start > 0 && !IsSpace(start - 1)) --start;
      int end = start;
      while (end < n && !IsSpace(end)) ++end;
      return TextRange{start, end};
    }
    case 2:
    case 4:
      return Paragraph(std::min(offset, std::max(0, n - 1)));
    case 3: {
      // The drawn line, without the end of its paragraph.
      TextRange line = *AtBoundary(offset, 5);
      // Only the newline goes; a line wrapped at a space keeps that space.
      if (line.end > line.start && CharacterAt(line.end - 1) == '\n') --line.end;
      return line;
    }
    default:
      return std::nullopt;
  }
}

std::optional<TextModel> TextOf(const Node& node) {
  Fl_Widget* widget = WidgetOf(node);
  // A label that is not showing can still be read, but its cells are then counted from a default
  // origin, not from its place on the screen.
  std::optional<Rect> rect = ScreenRect(node);
  Rect where = rect.value_or(Rect{});
  if (node.kind == Kind::Control) {
    auto* pane = dynamic_cast<PaneWidget*>(widget);
    if (!pane) return std::nullopt;
    std::vector<TextLine> lines = pane->Layout();
    int lineHeight = pane->LineHeight();  // and the pane's face, which the widths are measured in
    Rect origin{where.x + pane->Edge(), where.y + pane->Edge(), 0, 0};
    return TextModel(pane->Text(), lines, origin, lineHeight);
  }
  if (node.kind == Kind::BoxText) {
    OpenBox* box = BoxOf(node);
    if (!box) return std::nullopt;
    // Must come before the model is built: fl_height() here and fl_width() in the constructor both
    // use the font set last.
    fl_font(FormFont(), FormFontSize({nullptr, -11}));
    return TextModel(box->content.text, box->lines, where, fl_height());
  }
  return std::nullopt;
}

}  // namespace fltk_backend::atspi
