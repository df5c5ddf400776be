// Component, Action and Text: where things are, pressing buttons, and
// reading the labels.
#include <FL/Fl.H>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <deque>

#include "vcl/fltk/atspi_interfaces.h"
#include "vcl/fltk/atspi_export.h"
#include "vcl/fltk/atspi_message.h"
#include "vcl/fltk/atspi_text.h"

namespace fltk_backend::atspi {

bool HasComponent(const Node& node) { return node.kind != Kind::Application; }
bool HasAction(const Node& node) { return node.kind != Kind::Application && Facts(node).pressable; }
bool HasText(const Node& node) { return node.kind != Kind::Application && Facts(node).role == TAccessibleRole::Label; }

namespace {

// A rectangle in the coordinates the caller asked for.
std::optional<Rect> Extents(const Node& node, unsigned coordType) {
  std::optional<Rect> origin = Origin(node, coordType);
  if (!origin) return std::nullopt;
  Rect rect = ScreenRect(node).value_or(Rect{});
  if (rect.width == 0 && rect.height == 0) return Rect{};
  return Rect{rect.x - origin->x, rect.y - origin->y, rect.width, rect.height};
}

// A point given in the caller's coordinates, on the screen.
std::optional<Rect> ScreenPoint(const Node& node, int x, int y, unsigned coordType) {
  std::optional<Rect> origin = Origin(node, coordType);
  if (!origin) return std::nullopt;
  return Rect{origin->x + x, origin->y + y, 0, 0};
}

// Component's extents come as one struct, Text's as four numbers.
void WriteRect(Writer& out, const Rect& rect, bool asStruct) {
  if (asStruct) out.Open(DBUS_TYPE_STRUCT);
  out.Int(rect.x);
  out.Int(rect.y);
  out.Int(rect.width);
  out.Int(rect.height);
  if (asStruct) out.Close();
}

// Presses wait until the answer has gone and the bus's messages are
// dispatched: a press may open a modal box, which must not run inside the
// dispatch. They run from a pipe's callback, as the mouse's clicks run from
// the display's, so that the loop that waits for them sees at once what
// they did (the box's answer, the end of the program). Each is checked
// again when it runs.
std::deque<Node> presses;
int pressPipe[2] = {-1, -1};

void PressNow(int fd, void*) {
  char drained[64];
  while (read(fd, drained, sizeof drained) > 0) {
  }
  while (!presses.empty()) {
    Node node = presses.front();
    presses.pop_front();
    Press(node);
  }
}

void PostPress(const Node& node) {
  if (pressPipe[0] < 0) {
    if (pipe2(pressPipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
    Fl::add_fd(pressPipe[0], FL_READ, PressNow);
  }
  presses.push_back(node);
  ssize_t written = write(pressPipe[1], "", 1);
  (void)written;  // a full pipe already has a press waiting
}

}  // namespace

DBusMessage* AnswerComponent(const Call& call) {
  const Node& node = call.node;
  const std::string& m = call.member;
  Reader in(call.message);
  Answer answer(call);
  Writer& out = answer.out;
  auto fail = [&](DBusMessage* error) { return answer.Instead(error); };
  if (m == "Contains" || m == "GetAccessibleAtPoint") {
    auto x = in.Int(), y = in.Int();
    auto type = in.UInt();
    std::optional<Rect> point = x && y && type ? ScreenPoint(node, *x, *y, *type) : std::nullopt;
    if (!point) return fail(InvalidArgs(call));
    std::optional<Rect> self = ScreenRect(node);
    bool inside = self && self->Contains(point->x, point->y);
    if (m == "Contains") {
      out.Boolean(inside);
    } else {
      std::optional<Node> found;
      for (const Node& child : Children(node)) {
        std::optional<Rect> rect = ScreenRect(child);
        if (inside && rect && rect->Contains(point->x, point->y)) found = child;
      }
      if (found)
        out.Reference(BusName(), PathOf(*found));
      else
        out.Reference("", kNullPath);
    }
  } else if (m == "GetExtents" || m == "GetPosition" || m == "GetSize") {
    auto type = m == "GetSize" ? std::optional<std::uint32_t>(0) : in.UInt();
    std::optional<Rect> rect = type ? Extents(node, *type) : std::nullopt;
    if (!rect) return fail(InvalidArgs(call));
    if (m == "GetExtents") {
      WriteRect(out, *rect, true);
    } else {
      out.Int(m == "GetSize" ? rect->width : rect->x);
      out.Int(m == "GetSize" ? rect->height : rect->y);
    }
  } else if (m == "GetLayer") {
    out.UInt(node.kind == Kind::Form || node.kind == Kind::Box ? 7 : 3);  // window, or widget
  } else if (m == "GetMDIZOrder") {
    out.Short(-1);
  } else if (m == "GetAlpha") {
    out.Double(1.0);
  } else if (m == "GrabFocus" || m == "SetExtents" || m == "SetPosition" || m == "SetSize" || m == "ScrollTo" ||
             m == "ScrollToPoint") {
    out.Boolean(false);  // nothing here moves, and the focus goes only where the user puts it
  } else {
    return fail(nullptr);
  }
  return answer.Done();
}

DBusMessage* AnswerAction(const Call& call) {
  const std::string& m = call.member;
  Answer answer(call);
  Writer& out = answer.out;
  if (m == "GetActions") {
    out.Open(DBUS_TYPE_ARRAY, "(sss)");
    out.Open(DBUS_TYPE_STRUCT);
    out.String(kPressActionLabel);
    out.String("");
    out.String("");
    out.Close();
    out.Close();
    return answer.Done();
  }
  Reader in(call.message);
  auto index = in.Int();
  bool known = m == "GetDescription" || m == "GetName" || m == "GetLocalizedName" || m == "GetKeyBinding" ||
               m == "DoAction";
  if (!known || !index || *index != 0 || !in.Finished()) return answer.Instead(known ? InvalidArgs(call) : nullptr);
  if (m == "GetName") {
    out.String(kPressActionName);
  } else if (m == "GetLocalizedName") {
    out.String(kPressActionLabel);
  } else if (m == "GetDescription" || m == "GetKeyBinding") {
    out.String("");
  } else {
    bool pressable = CanPress(call.node);
    if (pressable) PostPress(call.node);
    out.Boolean(pressable);
  }
  return answer.Done();
}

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
    TextRange r = found.value_or(TextRange{});
    out.String(found ? text->Slice(r) : "");
    out.Int(r.start);
    out.Int(r.end);
  };
  if (m == "GetText") {
    auto start = in.Int(), end = in.Int();
    if (!start || !end) return fail(InvalidArgs(call));
    out.String(text->Slice({*start, *end}));
  } else if (m == "GetTextAtOffset" || m == "GetTextBeforeOffset" || m == "GetTextAfterOffset") {
    auto offset = in.Int();
    auto boundary = in.UInt();
    if (!offset || !boundary) return fail(InvalidArgs(call));
    std::optional<TextRange> at = text->AtBoundary(*offset, *boundary);
    if (at && m == "GetTextBeforeOffset")
      at = at->start > 0 ? text->AtBoundary(at->start - 1, *boundary) : TextRange{0, 0};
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
    std::optional<Rect> origin = start && end && type ? Origin(call.node, *type) : std::nullopt;
    if (!origin) return fail(InvalidArgs(call));
    // The union of the characters' cells, in the caller's coordinates.
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (int i = std::max(0, *start); i < std::min(*end, text->Length()); ++i) {
      Rect cell = *text->CharacterRect(i);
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
    out.Int(text->OffsetAt(origin->x + *x, origin->y + *y));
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
