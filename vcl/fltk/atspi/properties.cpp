// org.freedesktop.DBus.Properties: the properties of each interface an object has.
#include <string>
#include <string_view>
#include <vector>

#include "vcl/fltk/atspi/bus.h"
#include "vcl/fltk/atspi/interfaces.h"
#include "vcl/fltk/atspi/message.h"
#include "vcl/fltk/atspi/text_model.h"

namespace fltk_backend::atspi {

namespace {

// The one list of what an object offers: GetAll walks it and WriteProperty checks names against
// it. A name added here needs its branch in WriteProperty too, or its value would be missing from
// the reply. An interface the object does not have gives an empty list.
std::vector<std::string> PropertyNames(const Node& node, std::string_view interface) {
  if (interface == kAccessible) return {"Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId"};
  if (interface == kApplication && node.kind == Kind::Application)
    return {"ToolkitName", "Version", "AtspiVersion", "Id"};
  if (interface == kAction && HasAction(node)) return {"NActions"};
  if (interface == kText && HasText(node)) return {"CharacterCount", "CaretOffset"};
  return {};
}

// The property's value as a variant; false for a property the object lacks.
bool WriteProperty(Writer& out, const Node& node, std::string_view interface, std::string_view name) {
  bool known = false;
  for (const std::string& property : PropertyNames(node, interface)) known = known || property == name;
  // The refusal comes before anything is written, so on false the caller's message is as it was.
  if (!known) return false;
  auto string = [&](const std::string& value) {
    out.Open(DBUS_TYPE_VARIANT, "s");
    out.String(value);
    out.Close();
  };
  auto integer = [&](std::int32_t value) {
    out.Open(DBUS_TYPE_VARIANT, "i");
    out.Int(value);
    out.Close();
  };
  if (name == "Name") {
    string(Facts(node).name);
  } else if (name == "Description") {
    string(DescriptionOf(node));
  } else if (name == "Parent") {
    // The variant holds a reference, a struct of bus name and object path. The application is the
    // top of its own tree, so its parent is the desktop object.
    out.Open(DBUS_TYPE_VARIANT, "(so)");
    if (node.kind == Kind::Application)
      out.Reference(DesktopName(), DesktopPath());
    else
      WriteReference(out, Parent(node));
    out.Close();
  } else if (name == "ChildCount") {
    integer(static_cast<std::int32_t>(Children(node).size()));
  } else if (name == "Locale") {
    string("it_IT");
  } else if (name == "AccessibleId") {
    // The last part of the object path: one ending in "/12" gives "12". Without a slash, npos + 1
    // wraps to 0 and the whole path is kept.
    string(PathOf(node).substr(PathOf(node).find_last_of('/') + 1));
  } else if (name == "ToolkitName") {
    string("FLTK");
  } else if (name == "Version") {
    string("1.3");
  } else if (name == "AtspiVersion") {
    string("2.1");
  } else if (name == "Id") {
    integer(ApplicationId());
  } else if (name == "NActions") {
    integer(1);
  } else if (name == "CharacterCount") {
    std::optional<TextModel> text = TextOf(node);
    // Counted in Unicode characters, not bytes; a node whose text cannot be had at the moment
    // counts 0.
    integer(text ? text->Length() : 0);
  } else if (name == "CaretOffset") {
    integer(0);
  }
  return true;
}

}  // namespace

// Answers Get, GetAll and Set by reading the interface name first, which all three begin with. Any
// other member returns nullptr, which leaves the call unanswered here.
DBusMessage* AnswerProperties(const Call& call) {
  Reader in(call.message);
  auto interface = in.String();
  if (!interface) return InvalidArgs(call);
  if (call.member == "Get") {
    auto name = in.String();
    if (!name) return InvalidArgs(call);
    Answer answer(call);
    if (WriteProperty(answer.out, call.node, *interface, *name)) return answer.Done();
    return answer.Instead(Error(call, DBUS_ERROR_UNKNOWN_PROPERTY, "No such property"));
  }
  if (call.member == "GetAll") {
    DBusMessage* reply = Reply(call);
    Writer out(reply);
    // An array of dict entries, each a name and a variant. For an interface the object lacks, the
    // array is empty and no error is sent.
    out.Open(DBUS_TYPE_ARRAY, "{sv}");
    for (const std::string& name : PropertyNames(call.node, *interface)) {
      out.Open(DBUS_TYPE_DICT_ENTRY);
      out.String(name);
      // The result needs no check: the name comes from the same list that WriteProperty consults.
      WriteProperty(out, call.node, *interface, name);
      out.Close();
    }
    out.Close();
    return reply;
  }
  if (call.member == "Set") {
    // Only the registry's number for the application can be set.
    auto name = in.String();
    auto value = in.VariantInt();
    // A missing name is an empty optional, which compares unequal to "Id", so it ends in this
    // error as well, as does a value that is not an int32 variant.
    if (call.node.kind != Kind::Application || *interface != kApplication || name != "Id" || !value)
      return Error(call, DBUS_ERROR_PROPERTY_READ_ONLY, "Read-only property");
    SetApplicationId(*value);
    return Reply(call);
  }
  return nullptr;
}

}  // namespace fltk_backend::atspi
