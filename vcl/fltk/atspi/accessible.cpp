// org.a11y.atspi.Accessible: what an object is, its place in the tree, its states.
#include <string>
#include <vector>

#include "vcl/fltk/atspi/bus.h"
#include "vcl/fltk/atspi/interfaces.h"
#include "vcl/fltk/atspi/message.h"

namespace fltk_backend::atspi {

// Accessible is listed for every node; the others depend on the same node tests that describe what
// it can do, so a pressable button also lists Action.
std::vector<std::string> Interfaces(const Node& node) {
  std::vector<std::string> names{kAccessible};
  if (node.kind == Kind::Application) names.push_back(kApplication);
  if (HasComponent(node)) names.push_back(kComponent);
  if (HasAction(node)) names.push_back(kAction);
  if (HasText(node)) names.push_back(kText);
  return names;
}

// A missing node is still written as a reference, with an empty name and the null path, so the
// reply keeps its (so) shape.
void WriteReference(Writer& out, const std::optional<Node>& node) {
  if (node)
    out.Reference(BusName(), PathOf(*node));
  else
    out.Reference("", kNullPath);
}

// Each branch writes the reply's arguments in the order its D-Bus signature demands, and every
// Open needs its Close. An unknown member leaves through Instead with no message.
DBusMessage* AnswerAccessible(const Call& call) {
  const Node& node = call.node;
  const std::string& m = call.member;
  TAccessibleDescription facts = Facts(node);
  Answer answer(call);
  Writer& out = answer.out;
  if (m == "GetChildAtIndex") {
    auto index = Reader(call.message).Int();
    std::vector<Node> children = Children(node);
    // With 3 children the indexes 0 to 2 are valid; -1, 3 or a missing argument gets the error.
    // The sign is tested before the cast to an unsigned type.
    if (!index || *index < 0 || *index >= static_cast<int>(children.size())) return answer.Instead(InvalidArgs(call));
    WriteReference(out, children[static_cast<std::size_t>(*index)]);
  } else if (m == "GetChildren") {
    out.Open(DBUS_TYPE_ARRAY, "(so)");
    for (const Node& child : Children(node)) WriteReference(out, child);
    out.Close();
  } else if (m == "GetIndexInParent") {
    out.Int(IndexInParent(node));
  } else if (m == "GetRelationSet") {
    out.Open(DBUS_TYPE_ARRAY, "(ua(so))");
    // Each relation is a struct of its type and an array of targets, so two containers close per
    // relation and the outer array closes after the loop.
    for (const Relation& relation : Relations(node)) {
      out.Open(DBUS_TYPE_STRUCT);
      out.UInt(relation.type);
      out.Open(DBUS_TYPE_ARRAY, "(so)");
      for (const Node& target : relation.targets) WriteReference(out, target);
      out.Close();
      out.Close();
    }
    out.Close();
  } else if (m == "GetRole") {
    out.UInt(node.kind == Kind::Application ? ApplicationRole() : RoleNumber(facts.role));
  } else if (m == "GetRoleName" || m == "GetLocalizedRoleName") {
    out.String(node.kind == Kind::Application ? "application" : RoleName(facts.role));
  } else if (m == "GetState") {
    out.Open(DBUS_TYPE_ARRAY, "u");
    for (unsigned word : States(node)) out.UInt(word);
    out.Close();
  } else if (m == "GetAttributes") {
    // Opened and closed with nothing inside: the caller still receives a dictionary, an empty one.
    out.Open(DBUS_TYPE_ARRAY, "{ss}");
    out.Close();
  } else if (m == "GetApplication") {
    WriteReference(out, Node{});
  } else if (m == "GetInterfaces") {
    out.Open(DBUS_TYPE_ARRAY, "s");
    for (const std::string& name : Interfaces(node)) out.String(name);
    out.Close();
  } else {
    return answer.Instead(nullptr);
  }
  return answer.Done();
}

}  // namespace fltk_backend::atspi
