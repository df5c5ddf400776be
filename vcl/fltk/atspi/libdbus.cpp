/*
 * Fills one table of libdbus function pointers at run time, and opens and closes private bus
 * connections through such a table; LoadDBus must have succeeded before the pointers are called.
 */
#include "vcl/fltk/atspi/libdbus.h"

#include <dlfcn.h>

namespace fltk_backend::atspi {

namespace {

DBusApi table;

bool Load() {
  // Never closed: libdbus keeps threads' state and atexit handlers of its own.
  void* library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  bool complete = true;
// One absent symbol fails the whole load, so callers need not test single entries.
#define QUIRANDEL_DBUS_RESOLVE(name)                                        \
  table.name = reinterpret_cast<decltype(table.name)>(dlsym(library, #name)); \
  complete = complete && table.name;
  QUIRANDEL_DBUS_FUNCTIONS(QUIRANDEL_DBUS_RESOLVE)
#undef QUIRANDEL_DBUS_RESOLVE
  return complete;
}

}  // namespace

const DBusApi* LoadDBus() {
  // Initialised once, even with threads racing here; a failure is kept too, not retried.
  static const bool loaded = Load();
  return loaded ? &table : nullptr;
}

const DBusApi& Dbus() { return table; }

DBusConnection* OpenPrivateBus(const DBusApi& d, const char* address) {
  DBusError error;
  d.dbus_error_init(&error);
  DBusConnection* bus = d.dbus_connection_open_private(address, &error);
  if (bus && !d.dbus_bus_register(bus, &error)) {
    ClosePrivateBus(d, bus);
    bus = nullptr;
  }
  d.dbus_error_free(&error);
  return bus;
}

void ClosePrivateBus(const DBusApi& d, DBusConnection* bus) {
  // libdbus requires a private connection to be closed before its last reference goes.
  d.dbus_connection_close(bus);
  d.dbus_connection_unref(bus);
}

}  // namespace fltk_backend::atspi
