#pragma once

// The AT-SPI interfaces of the exported objects, one answer per method call.

#include <string>

#include "vcl/fltk/atspi_dbus.h"
#include "vcl/fltk/atspi_message.h"
#include "vcl/fltk/atspi_tree.h"

namespace fltk_backend::atspi {

struct Call {
  DBusMessage* message;
  Node node;
  std::string member;
};

DBusMessage* Reply(const Call& call);

// An answer being written, which an error may still replace.
class Answer {
public:
  explicit Answer(const Call& call);
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;
  DBusMessage* Done() { return reply_; }
  DBusMessage* Instead(DBusMessage* error);

private:
  DBusMessage* reply_;

public:
  Writer out;
};
DBusMessage* Error(const Call& call, const char* name, const char* text);
DBusMessage* InvalidArgs(const Call& call);

// Each answers a method of its interface, or returns nullptr for a method
// it does not have.
DBusMessage* AnswerComponent(const Call& call);
DBusMessage* AnswerAction(const Call& call);
DBusMessage* AnswerText(const Call& call);

// Which interfaces the object has.
bool HasComponent(const Node& node);
bool HasAction(const Node& node);
bool HasText(const Node& node);

}  // namespace fltk_backend::atspi
