#pragma once

#include <exception>
#include <string>

// The form layer's base exception: what an event handler may throw for the
// application to show.
class Exception : public std::exception {
public:
  explicit Exception(std::string message) : message_(std::move(message)) {}

  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
};
