/*
 * Hands out one borrowed buffer as bytes, numbers and strings through a shared position that stops
 * at the end, so the buffer must outlive the reader.
 */
#pragma once

// The fuzzer's bytes read front to back; past their end every read is zero.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzzing {

class CallBytes {
public:
  CallBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  template <class T>
  T Number() {
    // Starts at zero so that a number cut short is defined: with one byte 5 left, a two-byte read
    // gives 5 on a little-endian machine.
    T value{};
    std::size_t n = std::min(sizeof value, size_ - std::min(at_, size_));
    std::memcpy(&value, data_ + at_, n);
    at_ += n;
    return value;
  }
  std::string Bytes(std::size_t count) {
    std::size_t n = std::min(count, size_ - std::min(at_, size_));
    std::string bytes(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return bytes;
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace fuzzing
