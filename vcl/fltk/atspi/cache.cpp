// org.a11y.atspi.Cache: the whole tree in one answer.
#include <string>
#include <vector>

#include "vcl/fltk/atspi/bus.h"
#include "vcl/fltk/atspi/interfaces.h"
#include "vcl/fltk/atspi/message.h"

namespace fltk_backend::atspi {

// Every object on the screen at once, as a reader that has just met the
// application asks for them: itself, application, parent, index, child
// count, interfaces, name, role, description, states.
DBusMessage* AnswerCache(DBusMessage* message) {
  Call call{message, Node{}, "GetItems"};
  DBusMessage* reply = Reply(call);
  Writer out(reply);
  out.Open(DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)");
  std::vector<Node> pending{Node{}};
  while (!pending.empty()) {
    Node node = pending.back();
    pending.pop_back();
    std::vector<Node> children = Children(node);
    pending.insert(pending.end(), children.rbegin(), children.rend());
    TAccessibleDescription facts = Facts(node);
    out.Open(DBUS_TYPE_STRUCT);
    WriteReference(out, node);
    WriteReference(out, Node{});
    if (node.kind == Kind::Application)
      out.Reference("", kNullPath);
    else
      WriteReference(out, Parent(node));
    out.Int(IndexInParent(node));
    out.Int(static_cast<std::int32_t>(children.size()));
    out.Open(DBUS_TYPE_ARRAY, "s");
    for (const std::string& name : Interfaces(node)) out.String(name);
    out.Close();
    out.String(facts.name);
    out.UInt(node.kind == Kind::Application ? ApplicationRole() : RoleNumber(facts.role));
    out.String(DescriptionOf(node));
    out.Open(DBUS_TYPE_ARRAY, "u");
    for (unsigned word : States(node)) out.UInt(word);
    out.Close();
    out.Close();
  }
  out.Close();
  return reply;
}

}  // namespace fltk_backend::atspi
