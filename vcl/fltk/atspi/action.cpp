// org.a11y.atspi.Action: a button's one action, its click.
#include <FL/Fl.H>
#include <fcntl.h>
#include <unistd.h>

#include <deque>

#include "vcl/fltk/atspi/interfaces.h"
#include "vcl/fltk/atspi/message.h"

namespace fltk_backend::atspi {

bool HasAction(const Node& node) { return node.kind != Kind::Application && Facts(node).pressable; }

namespace {

// Presses wait until the answer has gone and the bus's messages are
// dispatched: a press may open a modal box, which must not run inside the
// dispatch. They run from a pipe's callback, as the mouse's clicks run from
// the display's, so that the loop that waits for them sees at once what
// they did (the box's answer, the end of the program). Each is checked
// again when it runs.
std::deque<Node> presses;
int pressPipe[2] = {-1, -1};

void PressNow(int fd, void*) {
  char drained[64];
  while (read(fd, drained, sizeof drained) > 0) {
  }
  while (!presses.empty()) {
    Node node = presses.front();
    presses.pop_front();
    Press(node);
  }
}

void PostPress(const Node& node) {
  if (pressPipe[0] < 0) {
    if (pipe2(pressPipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
    Fl::add_fd(pressPipe[0], FL_READ, PressNow);
  }
  presses.push_back(node);
  ssize_t written = write(pressPipe[1], "", 1);
  (void)written;  // a full pipe already has a press waiting
}

}  // namespace

DBusMessage* AnswerAction(const Call& call) {
  const std::string& m = call.member;
  Answer answer(call);
  Writer& out = answer.out;
  if (m == "GetActions") {
    out.Open(DBUS_TYPE_ARRAY, "(sss)");
    out.Open(DBUS_TYPE_STRUCT);
    out.String(kPressActionLabel);
    out.String("");
    out.String("");
    out.Close();
    out.Close();
    return answer.Done();
  }
  Reader in(call.message);
  auto index = in.Int();
  bool known = m == "GetDescription" || m == "GetName" || m == "GetLocalizedName" || m == "GetKeyBinding" ||
               m == "DoAction";
  if (!known || !index || *index != 0 || !in.Finished()) return answer.Instead(known ? InvalidArgs(call) : nullptr);
  if (m == "GetName") {
    out.String(kPressActionName);
  } else if (m == "GetLocalizedName") {
    out.String(kPressActionLabel);
  } else if (m == "GetDescription" || m == "GetKeyBinding") {
    out.String("");
  } else {
    bool pressable = CanPress(call.node);
    if (pressable) PostPress(call.node);
    out.Boolean(pressable);
  }
  return answer.Done();
}

}  // namespace fltk_backend::atspi
