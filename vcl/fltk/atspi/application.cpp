// org.a11y.atspi.Application: the registry's number for us, and our locales.
#include <clocale>
#include <cstdint>
#include <iterator>
#include <string>

#include "vcl/fltk/atspi/interfaces.h"
#include "vcl/fltk/atspi/message.h"

namespace fltk_backend::atspi {

namespace {
std::int32_t applicationId = 0;  // given by the registry
}  // namespace

std::int32_t ApplicationId() { return applicationId; }
void SetApplicationId(std::int32_t id) { applicationId = id; }

DBusMessage* AnswerApplication(const Call& call) {
  if (call.member != "GetLocale") return nullptr;
  // AT-SPI's locale types, in its order: messages, collation, character
  // classes, money, numbers, time.
  constexpr int kCategories[] = {LC_MESSAGES, LC_COLLATE, LC_CTYPE, LC_MONETARY, LC_NUMERIC, LC_TIME};
  Reader in(call.message);
  std::optional<std::uint32_t> type = in.UInt();
  if (!type || !in.Finished() || *type >= std::size(kCategories)) return InvalidArgs(call);
  // The texts the program shows are Italian, whatever the process's locale;
  // the rest is formatted in the locale the program runs in.
  const char* locale = *type == 0 ? "it_IT" : std::setlocale(kCategories[*type], nullptr);
  DBusMessage* reply = Reply(call);
  Writer(reply).String(locale ? locale : "C");
  return reply;
}

}  // namespace fltk_backend::atspi
