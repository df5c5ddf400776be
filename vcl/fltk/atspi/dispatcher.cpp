// The method calls made to our objects: which object, which interface, which answer.
#include <string>
#include <string_view>
#include <vector>

#include "vcl/fltk/atspi/bus.h"
#include "vcl/fltk/atspi/interfaces.h"
#include "vcl/fltk/atspi/message.h"

namespace fltk_backend::atspi {

namespace {

// Lets AnswerCall tell an interface the object lacks from a method the interface lacks, which are
// different errors.
bool Has(const Node& node, std::string_view interface) {
  for (const std::string& name : Interfaces(node))
    if (name == interface) return true;
  return interface == kProperties || interface == kIntrospectable;
}

DBusMessage* AnswerIntrospectable(const Call& call) {
  if (call.member != "Introspect") return nullptr;
  std::string xml = "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
                    " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n";
  // Interfaces are given by name alone, without their methods or the object's children.
  for (const std::string& name : Interfaces(call.node)) xml += "  <interface name=\"" + name + "\"/>\n";
  xml += "  <interface name=\"org.freedesktop.DBus.Properties\"/>\n"
         "  <interface name=\"org.freedesktop.DBus.Introspectable\"/>\n</node>\n";
  DBusMessage* reply = Reply(call);
  Writer(reply).String(xml);
  return reply;
}

DBusMessage* AnswerCall(const Call& call, std::string_view interface) {
  if (!interface.empty() && !Has(call.node, interface))
    return Error(call, DBUS_ERROR_UNKNOWN_INTERFACE, "No such interface");
  // A call without an interface goes to the first one that has the method.
  auto by = [&](std::string_view name) { return interface.empty() || interface == name; };
  // Each answerer returns nullptr for a method it does not have, and the first reply ends the
  // search. With Component named, only AnswerComponent is tried; with none named, this order
  // decides who answers.
  DBusMessage* reply = nullptr;
  if (!reply && by(kAccessible)) reply = AnswerAccessible(call);
  if (!reply && by(kProperties)) reply = AnswerProperties(call);
  if (!reply && by(kIntrospectable)) reply = AnswerIntrospectable(call);
  // A call that names no interface has skipped the check by Has, so from here on the object itself
  // is asked whether it has the interface.
  if (!reply && by(kApplication) && call.node.kind == Kind::Application) reply = AnswerApplication(call);
  if (!reply && by(kComponent) && HasComponent(call.node)) reply = AnswerComponent(call);
  if (!reply && by(kAction) && HasAction(call.node)) reply = AnswerAction(call);
  if (!reply && by(kText) && HasText(call.node)) reply = AnswerText(call);
  return reply ? reply : Error(call, DBUS_ERROR_UNKNOWN_METHOD, "No such method");
}

}  // namespace

// The caller owns the new message and must send or release it.
DBusMessage* Reply(const Call& call) { return Dbus().dbus_message_new_method_return(call.message); }

// The writer needs the message, so reply_ has to stay declared before out in the class: members
// are initialised in that order.
Answer::Answer(const Call& call) : reply_(Reply(call)), out(reply_) {}

// Releases the half-written reply, so Done must not be called afterwards. The error may be
// nullptr, which passes on "no such method".
DBusMessage* Answer::Instead(DBusMessage* error) {
  Dbus().dbus_message_unref(reply_);
  return error;
}

DBusMessage* Error(const Call& call, const char* name, const char* text) {
  return Dbus().dbus_message_new_error(call.message, name, text);
}

DBusMessage* InvalidArgs(const Call& call) { return Error(call, DBUS_ERROR_INVALID_ARGS, "Invalid arguments"); }

DBusHandlerResult HandleMethodCall(DBusMessage* message) {
  const DBusApi& d = Dbus();
  const char* path = d.dbus_message_get_path(message);
  const char* member = d.dbus_message_get_member(message);
  const char* interface = d.dbus_message_get_interface(message);
  if (!path || !member) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  // The cache lies outside the accessible/ paths, so it has to be recognised before the test below
  // turns it away.
  if (std::string_view(path) == "/org/a11y/atspi/cache" && std::string_view(member) == "GetItems") {
    Send(AnswerCache(message), false);
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  // 27 is the length of the prefix with its closing slash; a shorter path is compared whole and
  // fails.
  if (std::string_view(path).substr(0, 27) != "/org/a11y/atspi/accessible/") return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  std::optional<Node> node = Resolve(path);
  // For an unknown object the node is only a filler: Error uses nothing but the message.
  Call call{message, node.value_or(Node{}), member};
  DBusMessage* reply =
      node ? AnswerCall(call, interface ? interface : "") : Error(call, DBUS_ERROR_UNKNOWN_OBJECT, "No such object");
  // Even a refusal is a message, so nullptr here means none could be allocated; libdbus then tries
  // the call again later.
  if (!reply) return DBUS_HANDLER_RESULT_NEED_MEMORY;
  // The method has run all the same. Send would have released the reply, so it is released here
  // instead.
  if (d.dbus_message_get_no_reply(message))
    d.dbus_message_unref(reply);
  else
    Send(reply, false);
  return DBUS_HANDLER_RESULT_HANDLED;
}

}  // namespace fltk_backend::atspi
