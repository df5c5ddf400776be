#pragma once

// The AT-SPI interfaces of the exported objects, one answer per method call.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vcl/fltk/atspi/libdbus.h"
#include "vcl/fltk/atspi/message.h"
#include "vcl/fltk/atspi/tree.h"

namespace fltk_backend::atspi {

inline constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
inline constexpr const char* kApplication = "org.a11y.atspi.Application";
inline constexpr const char* kComponent = "org.a11y.atspi.Component";
inline constexpr const char* kAction = "org.a11y.atspi.Action";
inline constexpr const char* kText = "org.a11y.atspi.Text";
inline constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
inline constexpr const char* kIntrospectable = "org.freedesktop.DBus.Introspectable";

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
DBusMessage* AnswerAccessible(const Call& call);
DBusMessage* AnswerApplication(const Call& call);
DBusMessage* AnswerProperties(const Call& call);
DBusMessage* AnswerComponent(const Call& call);
DBusMessage* AnswerAction(const Call& call);
DBusMessage* AnswerText(const Call& call);

// The whole tree, for the cache's GetItems.
DBusMessage* AnswerCache(DBusMessage* message);

// The interfaces the object has, Accessible first; Properties and
// Introspectable are not listed, every object has them.
std::vector<std::string> Interfaces(const Node& node);
bool HasComponent(const Node& node);
bool HasAction(const Node& node);
bool HasText(const Node& node);

// A reference to an object, or the null object.
void WriteReference(Writer& out, const std::optional<Node>& node);
// A rectangle: Component's extents as one struct, Text's as four numbers.
void WriteRect(Writer& out, const Rect& rect, bool asStruct);

// The number the registry gave the application.
std::int32_t ApplicationId();
void SetApplicationId(std::int32_t id);

}  // namespace fltk_backend::atspi
