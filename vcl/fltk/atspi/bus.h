#pragma once

// What the parts of the AT-SPI export share: the connection, once it is made.

#include <string>

#include "vcl/fltk/atspi/libdbus.h"

namespace fltk_backend::atspi {

inline constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
inline constexpr const char* kNullPath = "/org/a11y/atspi/null";
inline constexpr const char* kRegistryName = "org.a11y.atspi.Registry";

// The connection to the accessibility bus, or nullptr while there is none.
DBusConnection* Connection();
// Our name on the bus.
const std::string& BusName();
// The object the desktop's registry embedded the application in.
const std::string& DesktopName();
const std::string& DesktopPath();

// Queues the message without waiting and releases it. Events are dropped
// rather than queued without end while the bus does not read them.
void Send(DBusMessage* message, bool isEvent);

// Answers a method call made to one of our objects.
DBusHandlerResult HandleMethodCall(DBusMessage* call);

// Events: from the state as first seen, then whenever it has changed.
void StartEvents();
void StopEvents();

}  // namespace fltk_backend::atspi
