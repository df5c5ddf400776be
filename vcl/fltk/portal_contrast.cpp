#include "vcl/fltk/portal_contrast.h"

#include <FL/Fl.H>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "vcl/fltk/atspi/libdbus.h"

namespace fltk_backend {

namespace {

using atspi::ClosePrivateBus;
using atspi::DBusApi;
using atspi::OpenPrivateBus;

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "contrast";

void (*onChange)(bool) = nullptr;
int handoff[2] = {-1, -1};

// --- On the portal's thread: every call here may wait. ---

// The setting in a value as the portal sends it: a variant holding the
// uint32 (ReadOne, SettingChanged), or a variant in a variant (Read, which
// portals before ReadOne had). Any other value states nothing.
std::optional<bool> ContrastIn(const DBusApi& d, DBusMessageIter value) {
  for (int depth = 0; depth < 2 && d.dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_VARIANT; ++depth) {
    DBusMessageIter inner;
    d.dbus_message_iter_recurse(&value, &inner);
    value = inner;
  }
  if (d.dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_UINT32) return std::nullopt;
  dbus_uint32_t contrast = 0;
  d.dbus_message_iter_get_basic(&value, &contrast);
  return contrast == 1;
}

// The next string argument, if the argument is one.
const char* StringAt(const DBusApi& d, DBusMessageIter& args) {
  if (d.dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) return nullptr;
  const char* text = nullptr;
  d.dbus_message_iter_get_basic(&args, &text);
  d.dbus_message_iter_next(&args);
  return text;
}

// SettingChanged(namespace, key, value) of this setting: its value.
std::optional<bool> Changed(const DBusApi& d, DBusMessage* message) {
  DBusMessageIter args;
  if (!d.dbus_message_is_signal(message, kSettings, "SettingChanged") || !d.dbus_message_iter_init(message, &args))
    return std::nullopt;
  const char* space = StringAt(d, args);
  const char* key = StringAt(d, args);
  if (!space || !key || std::strcmp(space, kNamespace) != 0 || std::strcmp(key, kKey) != 0) return std::nullopt;
  return ContrastIn(d, args);
}

// The setting now, by ReadOne, else by Read where the portal is older.
std::optional<bool> ReadSetting(const DBusApi& d, DBusConnection* bus) {
  for (const char* method : {"ReadOne", "Read"}) {
    DBusMessage* call = d.dbus_message_new_method_call(kPortal, kPath, kSettings, method);
    if (!call) return std::nullopt;
    DBusMessageIter args;
    d.dbus_message_iter_init_append(call, &args);
    d.dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &kNamespace);
    d.dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &kKey);
    DBusError error;
    d.dbus_error_init(&error);
    // The bus may start the portal for this call: the default timeout.
    DBusMessage* reply = d.dbus_connection_send_with_reply_and_block(bus, call, DBUS_TIMEOUT_USE_DEFAULT, &error);
    d.dbus_message_unref(call);
    const bool older = !reply && d.dbus_error_is_set(&error) && error.name &&
                       std::strcmp(error.name, DBUS_ERROR_UNKNOWN_METHOD) == 0 && std::strcmp(method, "ReadOne") == 0;
    d.dbus_error_free(&error);
    if (reply) {
      std::optional<bool> contrast;
      if (d.dbus_message_iter_init(reply, &args)) contrast = ContrastIn(d, args);
      d.dbus_message_unref(reply);
      return contrast;
    }
    if (!older) return std::nullopt;  // no portal, or one that does not serve the setting
  }
  return std::nullopt;
}

void Tell(bool high) {
  const char value = high ? '1' : '0';
  ssize_t written = write(handoff[1], &value, 1);
  (void)written;
}

// Connects, reads the setting and follows it until the bus goes; then the
// main thread hears the pipe close.
void Serve(std::string address) {
  const DBusApi* d = atspi::LoadDBus();
  if (DBusConnection* bus = d ? OpenPrivateBus(*d, address.c_str()) : nullptr) {
    // Subscribed before the read, so that no change falls between the two.
    DBusError error;
    d->dbus_error_init(&error);
    d->dbus_bus_add_match(bus,
                          "type='signal',interface='org.freedesktop.portal.Settings',member='SettingChanged',"
                          "path='/org/freedesktop/portal/desktop',arg0='org.freedesktop.appearance',arg1='contrast'",
                          &error);
    const bool ready = !d->dbus_error_is_set(&error);
    d->dbus_error_free(&error);
    if (std::optional<bool> contrast = ready ? ReadSetting(*d, bus) : std::nullopt) {
      Tell(*contrast);
      while (d->dbus_connection_read_write(bus, -1)) {
        while (DBusMessage* message = d->dbus_connection_pop_message(bus)) {
          if (std::optional<bool> changed = Changed(*d, message)) Tell(*changed);
          d->dbus_message_unref(message);
        }
      }
    }
    ClosePrivateBus(*d, bus);
  }
  close(handoff[1]);
}

// --- On the main thread. ---

void Heard(int fd, void*) {
  char values[64];
  const ssize_t got = read(fd, values, sizeof values);
  if (got <= 0) {  // the portal's thread has ended
    Fl::remove_fd(fd);
    close(fd);
    return;
  }
  onChange(values[got - 1] == '1');  // the latest of what came at once
}

void Start(void*) {
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!session || !*session || pipe(handoff) != 0) return;  // no bus: nothing loads
  Fl::add_fd(handoff[0], FL_READ, Heard);
  std::thread(Serve, std::string(session)).detach();
}

}  // namespace

void FollowPortalContrast(void (*changed)(bool high)) {
  if (onChange) return;
  onChange = changed;
  // After what the first frame's events brought.
  Fl::add_timeout(0.0, Start);
}

}  // namespace fltk_backend
