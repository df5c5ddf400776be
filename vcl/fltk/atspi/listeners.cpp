#include "vcl/fltk/atspi/listeners.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "vcl/fltk/atspi/bus.h"
#include "vcl/fltk/atspi/message.h"

namespace fltk_backend::atspi {

namespace {

constexpr const char* kRegistryPath = "/org/a11y/atspi/registry";
constexpr const char* kRegistryInterface = "org.a11y.atspi.Registry";

// Each listener's bus name and the event it asked for, as the registry
// says: "object:state-changed:showing", "window:", "object:children-changed"...
std::vector<std::pair<std::string, std::string>> listeners;

void Add(std::string bus, std::string event) {
  const bool first = listeners.empty();
  listeners.emplace_back(std::move(bus), std::move(event));
  if (first) ListenersChanged(true);
}

void Remove(const std::string& bus, const std::string& event) {
  for (auto at = listeners.begin(); at != listeners.end(); ++at) {
    if (at->first == bus && at->second == event) {
      listeners.erase(at);
      if (listeners.empty()) ListenersChanged(false);
      return;
    }
  }
}

// The registry keeps an event's name as the reader's library wrote it,
// "Object:StateChanged:Showing" for "object:state-changed:showing": names are
// compared without case or hyphens.
std::string Plain(std::string_view name) {
  std::string plain;
  for (char c : name)
    if (c != '-') plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return plain;
}

std::vector<std::string> Parts(std::string_view event) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= event.size()) {
    std::size_t end = event.find(':', start);
    if (end == std::string_view::npos) end = event.size();
    parts.push_back(Plain(event.substr(start, end - start)));
    start = end + 1;
  }
  while (!parts.empty() && parts.back().empty()) parts.pop_back();
  return parts;
}

void Registered(DBusPendingCall* pending, void*) {
  const DBusApi& d = Dbus();
  DBusMessage* reply = d.dbus_pending_call_steal_reply(pending);
  DBusMessageIter args, array, entry;
  if (reply && d.dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
      d.dbus_message_iter_init(reply, &args) && d.dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) {
    d.dbus_message_iter_recurse(&args, &array);
    while (d.dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT) {
      d.dbus_message_iter_recurse(&array, &entry);
      const char* bus = nullptr;
      const char* event = nullptr;
      if (d.dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING) {
        d.dbus_message_iter_get_basic(&entry, &bus);
        d.dbus_message_iter_next(&entry);
        if (d.dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING) d.dbus_message_iter_get_basic(&entry, &event);
      }
      if (bus && event) Add(bus, event);
      d.dbus_message_iter_next(&array);
    }
  }
  if (reply) d.dbus_message_unref(reply);
  d.dbus_pending_call_unref(pending);
}

}  // namespace

void FollowListeners() {
  const DBusApi& d = Dbus();
  // Without an error to fill, the rule is sent and not waited for.
  d.dbus_bus_add_match(Connection(),
                       "type='signal',sender='org.a11y.atspi.Registry',interface='org.a11y.atspi.Registry',"
                       "path='/org/a11y/atspi/registry'",
                       nullptr);
  DBusMessage* call = d.dbus_message_new_method_call(kRegistryName, kRegistryPath, kRegistryInterface,
                                                     "GetRegisteredEvents");
  if (!call) return;
  DBusPendingCall* pending = nullptr;
  if (d.dbus_connection_send_with_reply(Connection(), call, &pending, DBUS_TIMEOUT_USE_DEFAULT) && pending)
    d.dbus_pending_call_set_notify(pending, Registered, nullptr, nullptr);
  d.dbus_message_unref(call);
}

bool TakeListenerNews(DBusMessage* message) {
  const DBusApi& d = Dbus();
  const bool registered = d.dbus_message_is_signal(message, kRegistryInterface, "EventListenerRegistered");
  if (!registered && !d.dbus_message_is_signal(message, kRegistryInterface, "EventListenerDeregistered")) return false;
  // The registry's news is said to everyone, and reaches us through our match
  // rule, which names it as the sender; a signal addressed to us alone may
  // come from any process, and would make the list grow without end.
  if (d.dbus_message_get_destination(message)) return true;
  Reader in(message);
  std::optional<std::string> bus = in.String(), event = in.String();
  if (bus && event) {
    if (registered)
      Add(*bus, *event);
    else
      Remove(*bus, *event);
  }
  return true;
}

void ForgetListeners() { listeners.clear(); }

bool AnyoneListens() { return !listeners.empty(); }

bool Listened(std::string_view interface, std::string_view member, std::string_view detail) {
  // "org.a11y.atspi.Event.Object", "StateChanged", "showing" is
  // "object:state-changed:showing"; a listener's event names a class, a
  // class and a kind, or all three, and an empty part stands for any.
  const std::string_view kEventPrefix = "org.a11y.atspi.Event.";
  if (interface.substr(0, kEventPrefix.size()) != kEventPrefix) return false;
  const std::string event[] = {Plain(interface.substr(kEventPrefix.size())), Plain(member), Plain(detail)};
  for (const auto& [bus, asked] : listeners) {
    std::vector<std::string> parts = Parts(asked);
    bool matches = parts.size() <= 3;
    for (std::size_t i = 0; matches && i < parts.size(); ++i) matches = parts[i].empty() || parts[i] == event[i];
    if (matches) return true;
  }
  return false;
}

}  // namespace fltk_backend::atspi
