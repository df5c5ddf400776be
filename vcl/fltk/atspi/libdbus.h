#pragma once

// libdbus-1, loaded only once the first frame is drawn and a bus is found
// (the accessibility bus, the session bus for the desktop portal): the
// program does not link it, so that its start pays nothing for it.
// Its headers give the functions' types; the table holds their addresses.

#include <dbus/dbus.h>

namespace fltk_backend::atspi {

#define QUIRANDEL_DBUS_FUNCTIONS(X)                                                                      \
  X(dbus_error_init) X(dbus_error_free) X(dbus_error_is_set)                                              \
  X(dbus_connection_open_private) X(dbus_bus_register) X(dbus_bus_get_unique_name) X(dbus_bus_add_match)                       \
  X(dbus_connection_close) X(dbus_connection_unref) X(dbus_connection_set_exit_on_disconnect)            \
  X(dbus_connection_set_watch_functions) X(dbus_connection_set_timeout_functions)                        \
  X(dbus_connection_set_dispatch_status_function) X(dbus_connection_add_filter)                          \
  X(dbus_connection_dispatch) X(dbus_connection_get_dispatch_status) X(dbus_connection_get_outgoing_size) \
  X(dbus_connection_read_write) X(dbus_connection_pop_message)                                            \
  X(dbus_connection_send) X(dbus_connection_send_with_reply) X(dbus_connection_send_with_reply_and_block) \
  X(dbus_watch_get_unix_fd) X(dbus_watch_get_flags) X(dbus_watch_get_enabled) X(dbus_watch_handle)       \
  X(dbus_timeout_get_interval) X(dbus_timeout_get_enabled) X(dbus_timeout_handle)                        \
  X(dbus_pending_call_set_notify) X(dbus_pending_call_steal_reply) X(dbus_pending_call_unref)            \
  X(dbus_message_new_method_call) X(dbus_message_new_method_return) X(dbus_message_new_error)            \
  X(dbus_message_new_signal) X(dbus_message_unref) X(dbus_message_get_type) X(dbus_message_get_path)     \
  X(dbus_message_get_interface) X(dbus_message_get_member) X(dbus_message_get_no_reply)                  \
  X(dbus_message_get_destination)                                                                         \
  X(dbus_message_is_signal) X(dbus_message_iter_init) X(dbus_message_iter_init_append)                   \
  X(dbus_message_iter_get_arg_type) X(dbus_message_iter_get_basic) X(dbus_message_iter_next)             \
  X(dbus_message_iter_recurse) X(dbus_message_iter_append_basic) X(dbus_message_iter_open_container)     \
  X(dbus_message_iter_close_container)

struct DBusApi {
#define QUIRANDEL_DBUS_POINTER(name) decltype(&::name) name;
  QUIRANDEL_DBUS_FUNCTIONS(QUIRANDEL_DBUS_POINTER)
#undef QUIRANDEL_DBUS_POINTER
};

// Loads libdbus-1 on first call (from any thread); nullptr where it is missing.
const DBusApi* LoadDBus();

// The loaded table, for the code that runs once a connection exists.
const DBusApi& Dbus();

// A private connection to the bus at `address` that has said hello to it;
// nullptr where the bus is not there or does not answer (it may wait: never
// on the main thread). ClosePrivateBus ends one.
DBusConnection* OpenPrivateBus(const DBusApi& d, const char* address);
void ClosePrivateBus(const DBusApi& d, DBusConnection* bus);

}  // namespace fltk_backend::atspi
