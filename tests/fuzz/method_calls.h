#pragma once

// Method calls to the export, made from the fuzzer's bytes: either built from
// choices (an object path, interface and member from the names a reader uses
// or from raw bytes; arguments of any D-Bus type, containers nested) or a
// whole message as it arrives on the wire. Either way the message is the one
// libdbus hands the program: marshalled and read back, so checked and locked.

#include <dbus/dbus.h>

#include "tests/fuzz/call_bytes.h"

namespace fuzzing {

// The next call, or nullptr where the bytes make none that libdbus accepts.
// `boxSerial` is the open box's number (0 for none), whose paths the table
// offers.
DBusMessage* NextCall(CallBytes& bytes, unsigned boxSerial);

}  // namespace fuzzing
