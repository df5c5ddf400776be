// org.a11y.atspi.Component: where an object is, and what is at a point.
#include <cstdint>

#include "vcl/fltk/atspi/bus.h"
#include "vcl/fltk/atspi/interfaces.h"
#include "vcl/fltk/atspi/message.h"

namespace fltk_backend::atspi {

// AnswerCall asks this before it hands a call to AnswerComponent, so nothing below has to deal
// with the application itself.
bool HasComponent(const Node& node) { return node.kind != Kind::Application; }

// The order x, y, width, height is the wire order. As a struct the reply holds one (iiii)
// argument; otherwise the four numbers are separate arguments, which a caller unpacks differently.
void WriteRect(Writer& out, const Rect& rect, bool asStruct) {
  if (asStruct) out.Open(DBUS_TYPE_STRUCT);
  out.Int(rect.x);
  out.Int(rect.y);
  out.Int(rect.width);
  out.Int(rect.height);
  if (asStruct) out.Close();
}

namespace {

// A rectangle in the coordinates the caller asked for.
std::optional<Rect> Extents(const Node& node, unsigned coordType) {
  // No origin for the coordinate type means no answer, which AnswerComponent turns into
  // InvalidArgs.
  std::optional<Rect> origin = Origin(node, coordType);
  if (!origin) return std::nullopt;
  Rect rect = ScreenRect(node).value_or(Rect{});
  // An object without a rectangle, or with an empty one, answers all zeros. Shifted like the
  // others, with an origin at 100,50 it would claim to be at -100,-50.
  if (rect.width == 0 && rect.height == 0) return Rect{};
  // On the screen at 140,90 with the origin at 100,50, the object is told to be at 40,40; the size
  // stays as it is.
  return Rect{rect.x - origin->x, rect.y - origin->y, rect.width, rect.height};
}

// A point given in the caller's coordinates, on the screen.
std::optional<Rect> ScreenPoint(const Node& node, int x, int y, unsigned coordType) {
  std::optional<Rect> origin = Origin(node, coordType);
  if (!origin) return std::nullopt;
  // The opposite of Extents: the origin is added, not taken away. The point travels as a rectangle
  // of no size.
  return Rect{Shifted(origin->x, x), Shifted(origin->y, y), 0, 0};
}

}  // namespace

DBusMessage* AnswerComponent(const Call& call) {
  const Node& node = call.node;
  const std::string& m = call.member;
  Reader in(call.message);
  Answer answer(call);
  Writer& out = answer.out;
  // The reply exists already, so each way out but Done must pass through here to release it.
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
        // The search goes on after a match, so where children overlap the last in Children's order
        // is found. Only direct children are tried, and none if the point is outside the object
        // itself.
        if (inside && rect && rect->Contains(point->x, point->y)) found = child;
      }
      if (found)
        out.Reference(BusName(), PathOf(*found));
      else
        out.Reference("", kNullPath);
    }
  } else if (m == "GetExtents" || m == "GetPosition" || m == "GetSize") {
    // GetSize brings no coordinate type; 0 serves, as the origin does not alter a size.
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
    // Not a method of this interface: nullptr lets AnswerCall try the next one.
    return fail(nullptr);
  }
  return answer.Done();
}

}  // namespace fltk_backend::atspi
