#pragma once

// Reading a call's arguments and writing an answer's, through libdbus's iterators.

#include <cstdint>
#include <optional>
#include <string>

#include "vcl/fltk/atspi/libdbus.h"

namespace fltk_backend::atspi {

class Writer {
public:
  explicit Writer(DBusMessage* message);

  void String(const std::string& value);
  void Path(const std::string& value);
  void Int(std::int32_t value);
  void Short(std::int16_t value);
  void UInt(std::uint32_t value);
  void Boolean(bool value);
  void Double(double value);
  // A reference to an object: its owner's bus name and its path.
  void Reference(const std::string& name, const std::string& path);

  // Containers: struct (no signature), array and variant (the contents'
  // signature), dict entry (no signature). Each Open has its Close.
  void Open(int type, const char* signature = nullptr);
  void Close();

private:
  void Basic(int type, const void* value);
  static constexpr int kDepth = 8;
  DBusMessageIter iters_[kDepth];
  int depth_ = 0;
};

class Reader {
public:
  explicit Reader(DBusMessage* message);

  std::optional<std::int32_t> Int();
  std::optional<std::uint32_t> UInt();
  std::optional<std::string> String();
  std::optional<bool> Boolean();
  // A variant holding an int32.
  std::optional<std::int32_t> VariantInt();
  // Whether every argument has been read: a call with more than its method
  // takes is not that method's.
  bool Finished() const { return !more_; }

private:
  template <class T>
  std::optional<T> Basic(int type);
  DBusMessageIter iter_;
  bool more_ = false;
};

}  // namespace fltk_backend::atspi
