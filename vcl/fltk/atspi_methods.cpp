// The method calls made to our objects: which object, which interface, and
// the Accessible, Application, Properties and Introspectable answers.
#include <clocale>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/fltk/atspi_export.h"
#include "vcl/fltk/atspi_interfaces.h"
#include "vcl/fltk/atspi_message.h"
#include "vcl/fltk/atspi_text.h"

namespace fltk_backend::atspi {

namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kApplication = "org.a11y.atspi.Application";
constexpr const char* kComponent = "org.a11y.atspi.Component";
constexpr const char* kAction = "org.a11y.atspi.Action";
constexpr const char* kText = "org.a11y.atspi.Text";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kIntrospectable = "org.freedesktop.DBus.Introspectable";

// Set writes it and the Id property reads it back; it is 0 until then.
std::int32_t applicationId = 0;  // given by the registry

// Decides both what GetInterfaces reports and what Has accepts, so the two cannot disagree. A form
// gets Accessible and Component; a label's control gets Text as well.
std::vector<std::string> Interfaces(const Node& node) {
  std::vector<std::string> names{kAccessible};
  if (node.kind == Kind::Application) names.push_back(kApplication);
  if (HasComponent(node)) names.push_back(kComponent);
  if (HasAction(node)) names.push_back(kAction);
  if (HasText(node)) names.push_back(kText);
  return names;
}

// Properties and Introspectable belong to every object but are not in the list above, so they are
// accepted separately.
bool Has(const Node& node, std::string_view interface) {
  for (const std::string& name : Interfaces(node))
    if (name == interface) return true;
  return interface == kProperties || interface == kIntrospectable;
}

// An empty bus name with the null path is how AT-SPI says that there is no object.
void WriteReference(Writer& out, const std::optional<Node>& node) {
  if (node)
    out.Reference(BusName(), PathOf(*node));
  else
    out.Reference("", kNullPath);
}

// The one list of what can be read: GetAll walks it and WriteProperty refuses whatever is not in
// it. A name added here needs its branch in WriteProperty too, or GetAll would write a dictionary
// entry without a value. An interface without properties gives an empty list, and GetAll then
// answers with an empty dictionary.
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
  // The check comes before anything is written, so on false the message is untouched. It also ties
  // the name to its interface, which lets the branches below look at the name alone.
  bool known = false;
  for (const std::string& property : PropertyNames(node, interface)) known = known || property == name;
  if (!known) return false;
  // The signature given to the variant must match the one value put inside it.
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
    out.Open(DBUS_TYPE_VARIANT, "(so)");
    // Parent() has nothing above the application, but on the bus its parent is the desktop, so
    // that reference is written here.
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
    // The part after the last slash, such as "f1c4", or "root" for the application.
    string(PathOf(node).substr(PathOf(node).find_last_of('/') + 1));
  } else if (name == "ToolkitName") {
    string("FLTK");
  } else if (name == "Version") {
    string("1.3");
  } else if (name == "AtspiVersion") {
    string("2.1");
  } else if (name == "Id") {
    integer(applicationId);
  } else if (name == "NActions") {
    // Matches AnswerAction, which accepts index 0 alone.
    integer(1);
  } else if (name == "CharacterCount") {
    std::optional<TextModel> text = TextOf(node);
    // The text is looked up anew, and a label that has none counts zero characters.
    integer(text ? text->Length() : 0);
  } else if (name == "CaretOffset") {
    integer(0);
  }
  return true;
}

DBusMessage* AnswerProperties(const Call& call) {
  Reader in(call.message);
  auto interface = in.String();
  if (!interface) return InvalidArgs(call);
  if (call.member == "Get") {
    auto name = in.String();
    if (!name) return InvalidArgs(call);
    Answer answer(call);
    // A refused property has written nothing, and Instead then drops the prepared reply in favour
    // of the error.
    if (WriteProperty(answer.out, call.node, *interface, *name)) return answer.Done();
    return answer.Instead(Error(call, DBUS_ERROR_UNKNOWN_PROPERTY, "No such property"));
  }
  if (call.member == "GetAll") {
    DBusMessage* reply = Reply(call);
    Writer out(reply);
    out.Open(DBUS_TYPE_ARRAY, "{sv}");
    for (const std::string& name : PropertyNames(call.node, *interface)) {
      out.Open(DBUS_TYPE_DICT_ENTRY);
      out.String(name);
      // The names come from PropertyNames for the same node and interface, so the result needs no
      // check.
      WriteProperty(out, call.node, *interface, name);
      out.Close();
    }
    out.Close();
    return reply;
  }
  if (call.member == "Set") {
    // Only the registry's number for the application can be set.
    auto name = in.String();
    // A missing name or a value of the wrong type ends in the same error as a read-only property,
    // since an empty optional compares unequal to "Id".
    auto value = in.VariantInt();
    if (call.node.kind != Kind::Application || *interface != kApplication || name != "Id" || !value)
      return Error(call, DBUS_ERROR_PROPERTY_READ_ONLY, "Read-only property");
    applicationId = *value;
    return Reply(call);
  }
  return nullptr;
}

DBusMessage* AnswerAccessible(const Call& call) {
  const Node& node = call.node;
  const std::string& m = call.member;
  TAccessibleDescription facts = Facts(node);
  Answer answer(call);
  Writer& out = answer.out;
  if (m == "GetChildAtIndex") {
    // The bounds are checked while the index is still signed; a negative one cast to size_t first
    // would become huge.
    auto index = Reader(call.message).Int();
    std::vector<Node> children = Children(node);
    if (!index || *index < 0 || *index >= static_cast<int>(children.size())) return answer.Instead(InvalidArgs(call));
    WriteReference(out, children[static_cast<std::size_t>(*index)]);
  } else if (m == "GetChildren") {
    out.Open(DBUS_TYPE_ARRAY, "(so)");
    for (const Node& child : Children(node)) WriteReference(out, child);
    out.Close();
  } else if (m == "GetIndexInParent") {
    out.Int(IndexInParent(node));
  } else if (m == "GetRelationSet") {
    // Even an empty array has to state its element type, because the type is part of the message's
    // signature.
    out.Open(DBUS_TYPE_ARRAY, "(ua(so))");
    out.Close();
  } else if (m == "GetRole") {
    // Facts calls the application a frame, so its role and role name are chosen by kind.
    out.UInt(node.kind == Kind::Application ? ApplicationRole() : RoleNumber(facts.role));
  } else if (m == "GetRoleName" || m == "GetLocalizedRoleName") {
    out.String(node.kind == Kind::Application ? "application" : RoleName(facts.role));
  } else if (m == "GetState") {
    out.Open(DBUS_TYPE_ARRAY, "u");
    for (unsigned word : States(node)) out.UInt(word);
    out.Close();
  } else if (m == "GetAttributes") {
    out.Open(DBUS_TYPE_ARRAY, "{ss}");
    out.Close();
  } else if (m == "GetApplication") {
    WriteReference(out, Node{});
  } else if (m == "GetInterfaces") {
    out.Open(DBUS_TYPE_ARRAY, "s");
    for (const std::string& name : Interfaces(node)) out.String(name);
    out.Close();
  } else {
    // Releases the prepared reply and returns null, which tells AnswerCall that this interface
    // does not have the method.
    return answer.Instead(nullptr);
  }
  return answer.Done();
}

DBusMessage* AnswerApplication(const Call& call) {
  if (call.member != "GetLocale") return nullptr;
  // AT-SPI's locale types, in its order: messages, collation, character
  // classes, money, numbers, time.
  constexpr int kCategories[] = {LC_MESSAGES, LC_COLLATE, LC_CTYPE, LC_MONETARY, LC_NUMERIC, LC_TIME};
  Reader in(call.message);
  std::optional<std::uint32_t> type = in.UInt();
  // Type 4 picks LC_NUMERIC, while 6 and above are refused, as are extra arguments.
  if (!type || !in.Finished() || *type >= std::size(kCategories)) return InvalidArgs(call);
  // The texts the program shows are Italian, whatever the process's locale;
  // the rest is formatted in the locale the program runs in.
  const char* locale = *type == 0 ? "it_IT" : std::setlocale(kCategories[*type], nullptr);
  DBusMessage* reply = Reply(call);
  // setlocale with a null locale only asks and changes nothing. It can return null, and "C" stands
  // in then.
  Writer(reply).String(locale ? locale : "C");
  return reply;
}

DBusMessage* AnswerIntrospectable(const Call& call) {
  if (call.member != "Introspect") return nullptr;
  std::string xml = "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
                    " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n";
  // Only the interfaces' names are given, without their methods or properties.
  for (const std::string& name : Interfaces(call.node)) xml += "  <interface name=\"" + name + "\"/>\n";
  // Interfaces leaves these two out, so they are added by hand.
  xml += "  <interface name=\"org.freedesktop.DBus.Properties\"/>\n"
         "  <interface name=\"org.freedesktop.DBus.Introspectable\"/>\n</node>\n";
  DBusMessage* reply = Reply(call);
  Writer(reply).String(xml);
  return reply;
}

// Every object on the screen at once, as a reader that has just met the
// application asks for them: itself, application, parent, index, child
// count, interfaces, name, role, description, states.
DBusMessage* AnswerCache(DBusMessage* message) {
  // The cache is not an object of the tree: the node only fills the struct, as Reply uses nothing
  // but the message.
  Call call{message, Node{}, "GetItems"};
  DBusMessage* reply = Reply(call);
  Writer out(reply);
  // The values written for each object below must follow this signature in type and order.
  out.Open(DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)");
  std::vector<Node> pending{Node{}};
  while (!pending.empty()) {
    Node node = pending.back();
    pending.pop_back();
    std::vector<Node> children = Children(node);
    // Pushed in reverse, because the list is taken from its end: children A and B go in as B, A
    // and come out as A, B. Each form is thus followed by its own controls before the next form.
    pending.insert(pending.end(), children.rbegin(), children.rend());
    TAccessibleDescription facts = Facts(node);
    out.Open(DBUS_TYPE_STRUCT);
    WriteReference(out, node);
    WriteReference(out, Node{});
    // Unlike the Parent property, which gives the desktop, the cache entry names no parent for the
    // application.
    if (node.kind == Kind::Application)
      out.Reference("", kNullPath);
    else
      WriteReference(out, Parent(node));
    // This is -1 for the application, which has no parent to be counted in.
    out.Int(IndexInParent(node));
    // Counted from the same list that was just queued, so the number agrees with the entries that
    // follow.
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

// Null from one of the answering functions means that it does not have the method, and the next
// one is tried. An error is a reply like any other and ends the search.
DBusMessage* AnswerCall(const Call& call, std::string_view interface) {
  if (!interface.empty() && !Has(call.node, interface))
    return Error(call, DBUS_ERROR_UNKNOWN_INTERFACE, "No such interface");
  // A call without an interface goes to the first one that has the method.
  auto by = [&](std::string_view name) { return interface.empty() || interface == name; };
  DBusMessage* reply = nullptr;
  if (!reply && by(kAccessible)) reply = AnswerAccessible(call);
  if (!reply && by(kProperties)) reply = AnswerProperties(call);
  if (!reply && by(kIntrospectable)) reply = AnswerIntrospectable(call);
  // From here on the object is tested again, because a call that names no interface has skipped
  // the check with Has.
  if (!reply && by(kApplication) && call.node.kind == Kind::Application) reply = AnswerApplication(call);
  if (!reply && by(kComponent) && HasComponent(call.node)) reply = AnswerComponent(call);
  if (!reply && by(kAction) && HasAction(call.node)) reply = AnswerAction(call);
  if (!reply && by(kText) && HasText(call.node)) reply = AnswerText(call);
  return reply ? reply : Error(call, DBUS_ERROR_UNKNOWN_METHOD, "No such method");
}

}  // namespace

// The caller owns the new message and must either send it or release it.
DBusMessage* Reply(const Call& call) { return Dbus().dbus_message_new_method_return(call.message); }

// Members are initialised in the order of their declaration, so reply_ must stay declared before
// out, which writes into it.
Answer::Answer(const Call& call) : reply_(Reply(call)), out(reply_) {}

// Every Answer must end in Done or in this, since there is no destructor to release the reply.
// Afterwards out refers to a released message and must not be written to.
DBusMessage* Answer::Instead(DBusMessage* error) {
  Dbus().dbus_message_unref(reply_);
  return error;
}

DBusMessage* Error(const Call& call, const char* name, const char* text) {
  return Dbus().dbus_message_new_error(call.message, name, text);
}

DBusMessage* InvalidArgs(const Call& call) { return Error(call, DBUS_ERROR_INVALID_ARGS, "Invalid arguments"); }

// Not yet handled lets libdbus offer the message to other handlers; it is returned for paths that
// are not ours.
DBusHandlerResult HandleMethodCall(DBusMessage* message) {
  const DBusApi& d = Dbus();
  const char* path = d.dbus_message_get_path(message);
  const char* member = d.dbus_message_get_member(message);
  const char* interface = d.dbus_message_get_interface(message);
  if (!path || !member) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  if (std::string_view(path) == "/org/a11y/atspi/cache" && std::string_view(member) == "GetItems") {
    Send(AnswerCache(message), false);
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  // 27 is the length of the prefix compared here. A path below it that names nothing is still ours
  // and gets an error as its answer.
  if (std::string_view(path).substr(0, 27) != "/org/a11y/atspi/accessible/") return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  std::optional<Node> node = Resolve(path);
  // For a path that names nothing the node is only a filler: Error reads just the message.
  Call call{message, node.value_or(Node{}), member};
  DBusMessage* reply =
      node ? AnswerCall(call, interface ? interface : "") : Error(call, DBUS_ERROR_UNKNOWN_OBJECT, "No such object");
  // No reply here means that libdbus could not allocate one; this result asks it to try the
  // message again later.
  if (!reply) return DBUS_HANDLER_RESULT_NEED_MEMORY;
  // The call has been carried out in any case, so a DoAction takes effect even when its caller
  // wants no answer; only the answer is dropped.
  if (d.dbus_message_get_no_reply(message))
    d.dbus_message_unref(reply);
  else
    Send(reply, false);
  return DBUS_HANDLER_RESULT_HANDLED;
}

}  // namespace fltk_backend::atspi
