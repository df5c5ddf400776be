// org.a11y.atspi.Text: reading a label, by characters, words and drawn lines.
#include <algorithm>
#include <cstdint>

#include "vcl/fltk/atspi/interfaces.h"
#include "vcl/fltk/atspi/message.h"
#include "vcl/fltk/atspi/text_model.h"

namespace fltk_backend::atspi {

// The application node is ruled out before Facts is asked for a role.
bool HasText(const Node& node) { return node.kind != Kind::Application && Facts(node).role == TAccessibleRole::Label; }

// Builds the text model afresh for each call, so the answer follows the label as it is now laid
// out. Each branch reads its arguments in the order of the method's signature and writes the
// results in theirs. A node without text gives nullptr.
DBusMessage* AnswerText(const Call& call) {
  std::optional<TextModel> text = TextOf(call.node);
  if (!text) return nullptr;
  const std::string& m = call.member;
  Reader in(call.message);
  Answer answer(call);
  Writer& out = answer.out;
  auto fail = [&](DBusMessage* error) { return answer.Instead(error); };
  // A piece of text and where it lies; nothing where the offset is outside it.
  auto range = [&](std::optional<TextRange> found) {
    // An offset outside the text is no error to the caller: it gets an empty string and the range
    // 0 to 0.
    TextRange r = found.value_or(TextRange{});
    out.String(found ? text->Slice(r) : "");
    out.Int(r.start);
    out.Int(r.end);
  };
  if (m == "GetText") {
    auto start = in.Int(), end = in.Int();
    if (!start || !end) return fail(InvalidArgs(call));
    // Slice clamps both offsets, and a negative end such as -1 means the end of the text.
    out.String(text->Slice({*start, *end}));
  } else if (m == "GetTextAtOffset" || m == "GetTextBeforeOffset" || m == "GetTextAfterOffset") {
    auto offset = in.Int();
    auto boundary = in.UInt();
    if (!offset || !boundary) return fail(InvalidArgs(call));
    std::optional<TextRange> at = text->AtBoundary(*offset, *boundary);
    // The piece before is the one holding the character just ahead of this piece's start. In "one
    // two" with boundary 1, offset 5 lies in 4 to 7, so offset 3 is looked up and gives 0 to 4,
    // "one ". At the start of the text the range is empty.
    if (at && m == "GetTextBeforeOffset")
      at = at->start > 0 ? text->AtBoundary(at->start - 1, *boundary) : TextRange{0, 0};
    // The piece after begins where this one ends: offset 1 in "one two" lies in 0 to 4, so offset
    // 4 is looked up and gives 4 to 7. At the end of the text the range is empty.
    if (at && m == "GetTextAfterOffset")
      at = at->end < text->Length() ? text->AtBoundary(at->end, *boundary) : TextRange{at->end, at->end};
    range(at);
  } else if (m == "GetStringAtOffset") {
    auto offset = in.Int();
    auto granularity = in.UInt();
    if (!offset || !granularity) return fail(InvalidArgs(call));
    range(text->AtGranularity(*offset, *granularity));
  } else if (m == "GetCharacterAtOffset") {
    auto offset = in.Int();
    if (!offset) return fail(InvalidArgs(call));
    out.Int(static_cast<std::int32_t>(text->CharacterAt(*offset)));
  } else if (m == "GetCharacterExtents" || m == "GetRangeExtents") {
    auto start = in.Int();
    // One character's: the end one past it, where there is room for one.
    auto end = m == "GetRangeExtents" ? in.Int()
                                      : std::optional<std::int32_t>(start && *start < INT32_MAX ? *start + 1 : 0);
    auto type = in.UInt();
    // The optionals are read only once all three are known to be there; a coordinate type for
    // which Origin gives nothing is refused like a missing argument.
    std::optional<Rect> origin = start && end && type ? Origin(call.node, *type) : std::nullopt;
    if (!origin) return fail(InvalidArgs(call));
    // The union of the characters' cells, in the caller's coordinates.
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    // The loop stays within 0 and Length(), which is why CharacterRect can be dereferenced without
    // a check. An empty or reversed range runs no step and is answered with an empty rectangle.
    for (int i = std::max(0, *start); i < std::min(*end, text->Length()); ++i) {
      Rect cell = *text->CharacterRect(i);
      // The first cell sets all four bounds; starting from the zeros would stretch the union to
      // the screen's corner.
      if (!any) left = cell.x, top = cell.y, right = cell.x + cell.width, bottom = cell.y + cell.height;
      left = std::min(left, cell.x), top = std::min(top, cell.y);
      right = std::max(right, cell.x + cell.width), bottom = std::max(bottom, cell.y + cell.height);
      any = true;
    }
    WriteRect(out, any ? Rect{left - origin->x, top - origin->y, right - left, bottom - top} : Rect{}, false);
  } else if (m == "GetOffsetAtPoint") {
    auto x = in.Int(), y = in.Int();
    auto type = in.UInt();
    std::optional<Rect> origin = x && y && type ? Origin(call.node, *type) : std::nullopt;
    if (!origin) return fail(InvalidArgs(call));
    // The cells are kept in screen coordinates, so the caller's point is converted through the
    // origin before the search; -1 means no character is there.
    out.Int(text->OffsetAt(Shifted(origin->x, *x), Shifted(origin->y, *y)));
  } else if (m == "GetNSelections") {
    out.Int(0);
  } else if (m == "GetSelection") {
    out.Int(0);
    out.Int(0);
  } else if (m == "AddSelection" || m == "RemoveSelection" || m == "SetSelection" || m == "SetCaretOffset") {
    out.Boolean(false);  // a label: nothing to select, no caret to move
  } else if (m == "GetAttributes" || m == "GetAttributeRun") {
    auto offset = in.Int();
    if (!offset) return fail(InvalidArgs(call));
    out.Open(DBUS_TYPE_ARRAY, "{ss}");
    out.Close();
    // One run without attributes covers the whole text, whatever the offset.
    out.Int(0);
    out.Int(text->Length());
  } else if (m == "GetAttributeValue") {
    out.String("");
  } else if (m == "GetDefaultAttributes" || m == "GetDefaultAttributeSet") {
    out.Open(DBUS_TYPE_ARRAY, "{ss}");
    out.Close();
  } else {
    return fail(nullptr);
  }
  return answer.Done();
}

}  // namespace fltk_backend::atspi
