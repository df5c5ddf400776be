// Finding the accessibility bus, connecting to it off the main thread, and
// serving the connection from FLTK's loop without ever waiting on it.
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "vcl/fltk/atspi/atspi.h"
#include "vcl/fltk/atspi/bus.h"
#include "vcl/fltk/atspi/listeners.h"

namespace fltk_backend {
namespace atspi {

namespace {

// Null until ConnectionReady takes the connection over, and null again once EndExport runs. Only
// the main thread touches it.
DBusConnection* connection = nullptr;
std::string busName;
// The registry's own name and root serve as the parent until Embedded receives a better answer.
std::string desktopName = kRegistryName, desktopPath = kRootPath;
// The watches and timeouts belong to libdbus. These lists record which are still registered, so
// that a pointer can be checked before it is used.
std::vector<DBusWatch*> watches;
std::vector<DBusTimeout*> timeouts;
// Carries one DBusConnection pointer from the connecting thread to the main loop. Connect closes
// the write end, ConnectionReady the read end.
int handoffPipe[2] = {-1, -1};

// Events beyond this much unsent output are dropped: a bus that has stopped
// reading must not make the program hold ever more.
constexpr long kMaxQueuedBytes = 512 * 1024;

// --- Off the main thread: every call here may wait. ---

// Asks the session bus where the accessibility bus is, if its launcher runs
// (a launcher that does not run is not started for us).
std::string AskSessionBus(const DBusApi& d) {
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!session || !*session) return {};
  DBusConnection* bus = OpenPrivateBus(d, session);
  std::string address;
  if (bus) {
    auto call = [&](const char* destination, const char* path, const char* interface, const char* method,
                    const char* argument) -> DBusMessage* {
      DBusMessage* message = d.dbus_message_new_method_call(destination, path, interface, method);
      if (!message) return nullptr;
      if (argument) {
        DBusMessageIter args;
        d.dbus_message_iter_init_append(message, &args);
        d.dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &argument);
      }
      // Waits up to two seconds for each call and gives null on an error or a timeout, which
      // firstArgument turns into false.
      DBusMessage* reply = d.dbus_connection_send_with_reply_and_block(bus, message, 2000, nullptr);
      d.dbus_message_unref(message);
      return reply;
    };
    auto firstArgument = [&](DBusMessage* reply, int type, void* value) {
      DBusMessageIter args;
      bool ok = reply && d.dbus_message_iter_init(reply, &args) && d.dbus_message_iter_get_arg_type(&args) == type;
      if (ok) d.dbus_message_iter_get_basic(&args, value);
      return ok;
    };
    DBusMessage* owned = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "NameHasOwner", "org.a11y.Bus");
    dbus_bool_t hasOwner = FALSE;
    if (firstArgument(owned, DBUS_TYPE_BOOLEAN, &hasOwner) && hasOwner) {
      DBusMessage* reply = call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr);
      const char* text = nullptr;
      // The text lies inside the reply, so it is copied into address before the reply is released.
      if (firstArgument(reply, DBUS_TYPE_STRING, &text) && text) address = text;
      if (reply) d.dbus_message_unref(reply);
    }
    if (owned) d.dbus_message_unref(owned);
    ClosePrivateBus(d, bus);
  }
  return address;
}

// Takes its address by value, as the detached thread outlives LookForBus. A failure at any step
// still sends a null pointer, so the main thread wakes and cleans up its end of the pipe.
void Connect(std::string address) {
  DBusConnection* ready = nullptr;
  if (const DBusApi* d = LoadDBus()) {
    if (address.empty()) address = AskSessionBus(*d);
    if (!address.empty()) ready = OpenPrivateBus(*d, address.c_str());
  }
  // Handed to the main thread, which serves it from then on.
  ssize_t written = write(handoffPipe[1], &ready, sizeof ready);
  (void)written;
  close(handoffPipe[1]);
}

// --- On the main thread: nothing here waits but one X request. ---

std::string ReadAtspiBusProperty() {
  // Asks only for an atom that already exists: if nobody has created the name, no property can be
  // set and the second request is spared.
  Atom property = XInternAtom(fl_display, "AT_SPI_BUS", True);
  if (property == None) return {};
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string address;
  // The length 1024 counts 32-bit units, so up to 4096 bytes are read. With format 8 the returned
  // count is in bytes and can be used as the string's length.
  if (XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), property, 0, 1024, False, XA_STRING, &type,
                         &format, &count, &after, &data) == Success && data && format == 8)
    address.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return address;
}

// Runs from a zero timeout of the main loop and handles messages until none is left in the queue.
void DispatchNow(void*) {
  if (!connection) return;
  const DBusApi& d = Dbus();
  while (connection && d.dbus_connection_get_dispatch_status(connection) == DBUS_DISPATCH_DATA_REMAINS)
    d.dbus_connection_dispatch(connection);
}

void ScheduleDispatch() {
  // However many callers ask before the loop comes round, one dispatch is pending.
  if (!Fl::has_timeout(DispatchNow)) Fl::add_timeout(0.0, DispatchNow);
}

// libdbus does not allow dispatching from within this callback, so the work is only scheduled.
void DispatchStatusChanged(DBusConnection*, DBusDispatchStatus status, void*) {
  if (status == DBUS_DISPATCH_DATA_REMAINS) ScheduleDispatch();
}

bool Watched(DBusWatch* watch) { return std::find(watches.begin(), watches.end(), watch) != watches.end(); }

void SocketReady(int fd, void*) {
  const DBusApi& d = Dbus();
  // One callback serves reading and writing alike, so poll, with a zero timeout, finds out which
  // of them the socket is ready for.
  pollfd ready{fd, POLLIN | POLLOUT, 0};
  if (poll(&ready, 1, 0) <= 0) return;
  unsigned happened = 0;
  if (ready.revents & POLLIN) happened |= DBUS_WATCH_READABLE;
  if (ready.revents & POLLOUT) happened |= DBUS_WATCH_WRITABLE;
  if (ready.revents & POLLERR) happened |= DBUS_WATCH_ERROR;
  if (ready.revents & POLLHUP) happened |= DBUS_WATCH_HANGUP;
  // Handling one watch may remove others.
  std::vector<DBusWatch*> candidates = watches;
  for (DBusWatch* watch : candidates) {
    // Watched must come first: it compares pointers only, whereas the other tests would read a
    // watch that may have been freed.
    if (!Watched(watch) || d.dbus_watch_get_unix_fd(watch) != fd || !d.dbus_watch_get_enabled(watch)) continue;
    // A watch hears only of what it asked for, plus errors and hang-ups: if the socket is both
    // readable and writable, a read watch is told just READABLE.
    unsigned flags = happened & (d.dbus_watch_get_flags(watch) | DBUS_WATCH_ERROR | DBUS_WATCH_HANGUP);
    if (flags) d.dbus_watch_handle(watch, flags);
  }
  ScheduleDispatch();
}

// Several watches may share one socket, so the FLTK registration is rebuilt from all the enabled
// ones. With a read and a write watch enabled it waits for both; once the write watch is disabled
// it waits for reading alone, or an idle writable socket would wake the loop endlessly.
void UpdateSocket(int fd) {
  const DBusApi& d = Dbus();
  Fl::remove_fd(fd);
  int when = 0;
  for (DBusWatch* watch : watches) {
    if (d.dbus_watch_get_unix_fd(watch) != fd || !d.dbus_watch_get_enabled(watch)) continue;
    unsigned flags = d.dbus_watch_get_flags(watch);
    if (flags & DBUS_WATCH_READABLE) when |= FL_READ;
    if (flags & DBUS_WATCH_WRITABLE) when |= FL_WRITE;
  }
  if (when) Fl::add_fd(fd, when, SocketReady);
}

dbus_bool_t AddWatch(DBusWatch* watch, void*) {
  watches.push_back(watch);
  UpdateSocket(Dbus().dbus_watch_get_unix_fd(watch));
  return TRUE;
}

void RemoveWatch(DBusWatch* watch, void*) {
  // Taken off the list first, so that UpdateSocket no longer counts it.
  watches.erase(std::remove(watches.begin(), watches.end(), watch), watches.end());
  UpdateSocket(Dbus().dbus_watch_get_unix_fd(watch));
}

void ToggleWatch(DBusWatch* watch, void*) { UpdateSocket(Dbus().dbus_watch_get_unix_fd(watch)); }

void TimeoutDue(void* data) {
  auto* timeout = static_cast<DBusTimeout*>(data);
  const DBusApi& d = Dbus();
  // Handling may remove the timeout, so it is looked up in the list again before it is read or
  // repeated. Intervals are in milliseconds, FLTK's in seconds: 25000 becomes 25.0.
  d.dbus_timeout_handle(timeout);
  // D-Bus timeouts repeat until removed.
  if (std::find(timeouts.begin(), timeouts.end(), timeout) != timeouts.end() && d.dbus_timeout_get_enabled(timeout))
    Fl::repeat_timeout(d.dbus_timeout_get_interval(timeout) / 1000.0, TimeoutDue, timeout);
  ScheduleDispatch();
}

void ToggleTimeout(DBusTimeout* timeout, void*) {
  const DBusApi& d = Dbus();
  // Any pending run is removed first, so that enabling twice does not make it fire twice and a
  // changed interval takes effect.
  Fl::remove_timeout(TimeoutDue, timeout);
  if (d.dbus_timeout_get_enabled(timeout))
    Fl::add_timeout(d.dbus_timeout_get_interval(timeout) / 1000.0, TimeoutDue, timeout);
}

dbus_bool_t AddTimeout(DBusTimeout* timeout, void*) {
  timeouts.push_back(timeout);
  ToggleTimeout(timeout, nullptr);
  return TRUE;
}

void RemoveTimeout(DBusTimeout* timeout, void*) {
  timeouts.erase(std::remove(timeouts.begin(), timeouts.end(), timeout), timeouts.end());
  Fl::remove_timeout(TimeoutDue, timeout);
}

// The bus has gone (its launcher ended): the export ends; the program goes on.
void EndExport(void*) {
  if (!connection) return;
  StopEvents();
  ForgetListeners();
  const DBusApi& d = Dbus();
  DBusConnection* ending = connection;
  // Cleared before the close, so that Send and DispatchNow find no connection while libdbus calls
  // back into the functions above.
  connection = nullptr;
  d.dbus_connection_close(ending);  // removes its watches and timeouts through our functions
  d.dbus_connection_unref(ending);
  // Comes after the close, which may itself have scheduled another dispatch.
  Fl::remove_timeout(DispatchNow);
}

DBusHandlerResult Filter(DBusConnection*, DBusMessage* message, void*) {
  const DBusApi& d = Dbus();
  if (d.dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) {
    // This runs inside a dispatch of the same connection, so closing it is left to the main loop.
    Fl::add_timeout(0.0, EndExport);
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  if (TakeListenerNews(message)) return DBUS_HANDLER_RESULT_HANDLED;
  if (d.dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  return HandleMethodCall(message);
}

// Expects a struct of bus name and object path. Any other reply, an error included, leaves the
// default parent in place.
void Embedded(DBusPendingCall* pending, void*) {
  const DBusApi& d = Dbus();
  DBusMessage* reply = d.dbus_pending_call_steal_reply(pending);
  DBusMessageIter args, reference;
  if (reply && d.dbus_message_iter_init(reply, &args) && d.dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRUCT) {
    d.dbus_message_iter_recurse(&args, &reference);
    const char* name = nullptr;
    const char* path = nullptr;
    if (d.dbus_message_iter_get_arg_type(&reference) == DBUS_TYPE_STRING) {
      d.dbus_message_iter_get_basic(&reference, &name);
      d.dbus_message_iter_next(&reference);
      if (d.dbus_message_iter_get_arg_type(&reference) == DBUS_TYPE_OBJECT_PATH)
        d.dbus_message_iter_get_basic(&reference, &path);
    }
    // Both pointers lead into the reply; the assignment copies the texts before the reply is
    // released below.
    if (name && path) desktopName = name, desktopPath = path;
  }
  if (reply) d.dbus_message_unref(reply);
  d.dbus_pending_call_unref(pending);
}

// Asks the desktop's registry to take the application in; the answer, when
// it comes, says which object is our parent.
void Embed() {
  const DBusApi& d = Dbus();
  DBusMessage* call = d.dbus_message_new_method_call(kRegistryName, kRootPath, "org.a11y.atspi.Socket", "Embed");
  if (!call) return;
  DBusMessageIter args, reference;
  d.dbus_message_iter_init_append(call, &args);
  // The single argument is a struct of our unique name and root path, the same shape as the
  // reference that comes back.
  d.dbus_message_iter_open_container(&args, DBUS_TYPE_STRUCT, nullptr, &reference);
  const char* name = busName.c_str();
  const char* path = kRootPath;
  d.dbus_message_iter_append_basic(&reference, DBUS_TYPE_STRING, &name);
  d.dbus_message_iter_append_basic(&reference, DBUS_TYPE_OBJECT_PATH, &path);
  d.dbus_message_iter_close_container(&args, &reference);
  DBusPendingCall* pending = nullptr;
  // Sent without waiting: Embedded is called from a later dispatch. The pending call stays null if
  // the connection is already closed.
  if (d.dbus_connection_send_with_reply(connection, call, &pending, DBUS_TIMEOUT_USE_DEFAULT) && pending)
    d.dbus_pending_call_set_notify(pending, Embedded, nullptr, nullptr);
  d.dbus_message_unref(call);
}

void ConnectionReady(int fd, void*) {
  DBusConnection* ready = nullptr;
  // A pointer is far smaller than a pipe's atomic write limit, so it arrives whole; a short read
  // means that nothing was handed over.
  ssize_t got = read(fd, &ready, sizeof ready);
  Fl::remove_fd(fd);
  close(fd);
  if (got != sizeof ready || !ready) return;  // no bus answered: nothing is exported
  const DBusApi& d = Dbus();
  connection = ready;
  busName = d.dbus_bus_get_unique_name(connection);
  // libdbus would otherwise end the whole process when the bus goes away.
  d.dbus_connection_set_exit_on_disconnect(connection, FALSE);
  // The filter is in place before anything can be dispatched, so no early call goes past it.
  d.dbus_connection_add_filter(connection, Filter, nullptr, nullptr);
  // libdbus calls AddWatch at once for the watches that already exist, which puts the socket into
  // FLTK's loop.
  d.dbus_connection_set_watch_functions(connection, AddWatch, RemoveWatch, ToggleWatch, nullptr, nullptr);
  d.dbus_connection_set_timeout_functions(connection, AddTimeout, RemoveTimeout, ToggleTimeout, nullptr, nullptr);
  d.dbus_connection_set_dispatch_status_function(connection, DispatchStatusChanged, nullptr, nullptr);
  Embed();
  StartEvents();
  FollowListeners();
  // Messages read while connecting are already queued and would not make the socket readable
  // again.
  ScheduleDispatch();
}

void LookForBus(void*) {
  const char* variable = std::getenv("AT_SPI_BUS_ADDRESS");
  // The environment goes first, then the root window's property. If both are empty but there is a
  // session bus, Connect gets an empty address and asks that bus.
  std::string address = variable && *variable ? variable : ReadAtspiBusProperty();
  if (address.empty()) {
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!session || !*session) return;  // no bus anywhere: nothing loads, nothing connects
  }
  if (pipe(handoffPipe) != 0) return;
  Fl::add_fd(handoffPipe[0], FL_READ, ConnectionReady);
  // Connecting and saying hello may wait on a stopped daemon: never here.
  std::thread(Connect, std::move(address)).detach();
}

}  // namespace

DBusConnection* Connection() { return connection; }
const std::string& BusName() { return busName; }
const std::string& DesktopName() { return desktopName; }
const std::string& DesktopPath() { return desktopPath; }

// Takes over the caller's reference: the message is released here whether it was sent or dropped.
// The limit applies to events alone, so replies go out however much is queued; an event is dropped
// once more than 524288 bytes wait.
void Send(DBusMessage* message, bool isEvent) {
  const DBusApi& d = Dbus();
  if (connection && !(isEvent && d.dbus_connection_get_outgoing_size(connection) > kMaxQueuedBytes))
    d.dbus_connection_send(connection, message, nullptr);
  d.dbus_message_unref(message);
}

}  // namespace atspi

void StartAccessibility() {
  // Only the first call has any effect, and the search itself starts from the main loop, after the
  // caller has returned.
  static bool started = false;
  if (started) return;
  started = true;
  Fl::add_timeout(0.0, atspi::LookForBus);
}

}  // namespace fltk_backend
