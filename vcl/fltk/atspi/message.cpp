/*
 * Appends and reads typed D-Bus values through the function table that Dbus() returns, so LoadDBus
 * must have succeeded before a Writer or Reader is made. Writer keeps a stack of append iterators,
 * one level deeper for each open container, and its values go to the deepest; containers close in
 * the reverse order of opening. Reader moves one iterator forward and yields a value only if the
 * next argument has the type asked for, so callers ask in the signature's order. After a mismatch
 * the iterator stays where it was.
 */
#include "vcl/fltk/atspi/message.h"

#include "vcl/common/text_encoding.h"

namespace fltk_backend::atspi {

Writer::Writer(DBusMessage* message) { Dbus().dbus_message_iter_init_append(message, &iters_[0]); }

void Writer::Basic(int type, const void* value) { Dbus().dbus_message_iter_append_basic(&iters_[depth_], type, value); }

void Writer::String(const std::string& value) {
  // libdbus ends the process on a string that is not UTF-8.
  const std::string valid = ValidUtf8(value);
  // libdbus wants the address of the value, and a string's value is its char pointer; `valid` has
  // to live until Basic returns.
  const char* text = valid.c_str();
  Basic(DBUS_TYPE_STRING, &text);
}

void Writer::Path(const std::string& value) {
  const char* text = value.c_str();
  Basic(DBUS_TYPE_OBJECT_PATH, &text);
}

void Writer::Int(std::int32_t value) { Basic(DBUS_TYPE_INT32, &value); }
void Writer::Short(std::int16_t value) { Basic(DBUS_TYPE_INT16, &value); }
void Writer::UInt(std::uint32_t value) { Basic(DBUS_TYPE_UINT32, &value); }

void Writer::Boolean(bool value) {
  // libdbus reads a 32-bit dbus_bool_t here, more bytes than a C++ bool holds.
  dbus_bool_t flag = value ? TRUE : FALSE;
  Basic(DBUS_TYPE_BOOLEAN, &flag);
}

void Writer::Double(double value) { Basic(DBUS_TYPE_DOUBLE, &value); }

void Writer::Reference(const std::string& name, const std::string& path) {
  Open(DBUS_TYPE_STRUCT);
  String(name);
  Path(path);
  Close();
}

void Writer::Open(int type, const char* signature) {
  // The child iterator needs a slot of its own: with kDepth at 8, at most seven containers are
  // open at once.
  if (depth_ + 1 >= kDepth) return;
  Dbus().dbus_message_iter_open_container(&iters_[depth_], type, signature, &iters_[depth_ + 1]);
  ++depth_;
}

void Writer::Close() {
  if (depth_ == 0) return;
  // Stepping back first makes iters_[depth_] the parent again and iters_[depth_ + 1] the child to
  // close.
  --depth_;
  Dbus().dbus_message_iter_close_container(&iters_[depth_], &iters_[depth_ + 1]);
}

// The init call returns false for a message without arguments, so Finished() is then true at once.
Reader::Reader(DBusMessage* message) { more_ = Dbus().dbus_message_iter_init(message, &iter_); }

template <class T>
std::optional<T> Reader::Basic(int type) {
  const DBusApi& d = Dbus();
  // The type is checked first because get_basic writes the argument's own representation into
  // `value`, whatever T is.
  if (!more_ || d.dbus_message_iter_get_arg_type(&iter_) != type) return std::nullopt;
  T value{};
  d.dbus_message_iter_get_basic(&iter_, &value);
  more_ = d.dbus_message_iter_next(&iter_);
  return value;
}

std::optional<std::int32_t> Reader::Int() { return Basic<dbus_int32_t>(DBUS_TYPE_INT32); }
std::optional<std::uint32_t> Reader::UInt() { return Basic<dbus_uint32_t>(DBUS_TYPE_UINT32); }

std::optional<std::string> Reader::String() {
  auto text = Basic<const char*>(DBUS_TYPE_STRING);
  if (!text) return std::nullopt;
  // The characters belong to the message, so they are copied out to outlive it.
  return std::string(*text ? *text : "");
}

std::optional<bool> Reader::Boolean() {
  auto flag = Basic<dbus_bool_t>(DBUS_TYPE_BOOLEAN);
  if (!flag) return std::nullopt;
  return *flag != 0;
}

std::optional<std::int32_t> Reader::VariantInt() {
  const DBusApi& d = Dbus();
  if (!more_ || d.dbus_message_iter_get_arg_type(&iter_) != DBUS_TYPE_VARIANT) return std::nullopt;
  DBusMessageIter inside;
  d.dbus_message_iter_recurse(&iter_, &inside);
  // Only `inside` has entered the variant; on another content type iter_ still stands on it and
  // Finished() stays false.
  if (d.dbus_message_iter_get_arg_type(&inside) != DBUS_TYPE_INT32) return std::nullopt;
  dbus_int32_t value = 0;
  d.dbus_message_iter_get_basic(&inside, &value);
  more_ = d.dbus_message_iter_next(&iter_);
  return value;
}

}  // namespace fltk_backend::atspi
