// Events, unasked: what changed since the last look (windows shown, hidden,
// activated; panes' new texts), said the way screen readers listen for it.
#include <FL/Fl.H>
#include <FL/x.H>

#include <string>
#include <vector>

#include "vcl/fltk/atspi/atspi.h"
#include "vcl/fltk/atspi/bus.h"
#include "vcl/fltk/atspi/listeners.h"
#include "vcl/fltk/atspi/message.h"
#include "vcl/fltk/atspi/text_model.h"

namespace fltk_backend {
namespace atspi {

namespace {

struct FormState {
  bool child = false;  // one of the application's children
  bool shown = false, active = false;
  bool sensitive = false;  // takes input: no box open above it
  std::string description;
  std::vector<std::string> texts;  // each control's, empty for buttons
  std::vector<std::string> descriptions;  // each control's
};

struct Snapshot {
  std::vector<FormState> forms;
  unsigned box = 0;  // the open box's serial, 0 for none
  bool boxActive = false;
};

Snapshot seen;
bool running = false;
bool heardBefore = false;  // a listener has been there on this connection

Snapshot Take() {
  Snapshot now;
  for (std::size_t i = 0; i < Application->Forms().size(); ++i) {
    Node form{Kind::Form, static_cast<int>(i), -1, 0};
    FormState state;
    state.child = IsChild(form);
    state.shown = state.child && Showing(form);
    state.active = state.shown && Active(form);
    state.sensitive = Sensitive(form);
    state.description = DescriptionOf(form);
    for (const Node& control : Children(form)) {
      TAccessibleDescription facts = Facts(control);
      state.texts.push_back(facts.role == TAccessibleRole::Label ? facts.text : std::string());
      state.descriptions.push_back(facts.description);
    }
    now.forms.push_back(std::move(state));
  }
  if (OpenBox* box = CurrentBox()) {
    now.box = box->serial;
    now.boxActive = Active(Node{Kind::Box, -1, -1, box->serial});
  }
  return now;
}

// One AT-SPI event: its kind, two numbers and a value (a string, a number
// or an object), and the properties dictionary, which is left empty.
enum class Value { String, Int, Object };

void Emit(const Node& source, const char* interface, const char* member, const std::string& detail, int one, int two,
          Value type, const std::string& value = {}, int number = 0) {
  if (!Listened(interface, member, detail)) return;
  const DBusApi& d = Dbus();
  std::string path = PathOf(source);
  DBusMessage* signal = d.dbus_message_new_signal(path.c_str(), interface, member);
  if (!signal) return;
  Writer out(signal);
  out.String(detail);
  out.Int(one);
  out.Int(two);
  out.Open(DBUS_TYPE_VARIANT, type == Value::String ? "s" : type == Value::Int ? "i" : "(so)");
  if (type == Value::String) out.String(value);
  if (type == Value::Int) out.Int(number);
  if (type == Value::Object) out.Reference(BusName(), value);
  out.Close();
  out.Open(DBUS_TYPE_ARRAY, "{sv}");
  out.Close();
  Send(signal, true);
}

constexpr const char* kObject = "org.a11y.atspi.Event.Object";
constexpr const char* kWindow = "org.a11y.atspi.Event.Window";

void State(const Node& node, const char* state, bool on) {
  Emit(node, kObject, "StateChanged", state, on ? 1 : 0, 0, Value::Int);
}

void WindowEvent(const Node& node, const char* what) { Emit(node, kWindow, what, "", 0, 0, Value::String); }

void Child(const char* change, int index, const Node& child) {
  Emit(Node{}, kObject, "ChildrenChanged", change, index, 0, Value::Object, PathOf(child));
}

void Activation(const Node& window, bool active) {
  if (active) {
    State(window, "active", true);
    WindowEvent(window, "Activate");
  } else {
    WindowEvent(window, "Deactivate");
    State(window, "active", false);
  }
}

// A form and its objects, whose showing and input follow the form's.
std::vector<Node> FormAndObjects(std::size_t i) {
  Node form{Kind::Form, static_cast<int>(i), -1, 0};
  std::vector<Node> nodes = Children(form);
  nodes.insert(nodes.begin(), form);
  return nodes;
}

// The index among the application's children of what comes after `before` forms.
int CountChildren(const Snapshot& snapshot, std::size_t before) {
  int count = 0;
  for (std::size_t i = 0; i < before && i < snapshot.forms.size(); ++i) count += snapshot.forms[i].child;
  return count;
}

int CharacterCount(const std::string& utf8) {
  int count = 0;
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

void EmitDifferences(const Snapshot& was, const Snapshot& now) {
  const std::size_t forms = now.forms.size();
  static const FormState kNotThere;
  auto old = [&](std::size_t i) -> const FormState& { return i < was.forms.size() ? was.forms[i] : kNotThere; };
  auto formNode = [](std::size_t i) { return Node{Kind::Form, static_cast<int>(i), -1, 0}; };
  // Changes within a form are told only while it stays among the application's
  // children: one that has just come is read whole by a reader as it comes.
  auto stayed = [&](std::size_t i) { return old(i).child && now.forms[i].child; };
  // The windows that lost the activation say so after the one that gained it:
  // a reader that hears the old window go first forgets where it was, and
  // then does not present the new one (Orca says nothing of the box).
  std::vector<Node> deactivated;

  // Windows gone first: the box, then forms hidden.
  if (was.box && was.box != now.box) {
    Node box{Kind::Box, -1, -1, was.box};
    if (was.boxActive) deactivated.push_back(box);
    State(box, "showing", false);
    WindowEvent(box, "Destroy");
    Child("remove", CountChildren(was, was.forms.size()), box);
  }
  // A minimised form stays a child, and its objects stop showing with it.
  auto showing = [&](std::size_t i, bool on) {
    for (const Node& node : stayed(i) ? FormAndObjects(i) : std::vector<Node>{formNode(i)}) {
      State(node, "showing", on);
      State(node, "visible", on);
    }
    if (stayed(i)) State(formNode(i), "iconified", !on);
  };
  // Forms that stopped showing (hidden, or minimised), and those hidden
  // are no longer children: the last first, so that each index given is
  // the child's index as the reader's copy of the list then stands.
  for (std::size_t i = forms; i-- > 0;) {
    if (old(i).shown && !now.forms[i].shown) {
      if (old(i).active) deactivated.push_back(formNode(i));
      showing(i, false);
    }
    if (old(i).child && !now.forms[i].child) Child("remove", CountChildren(was, i), formNode(i));
  }
  // Windows new on the screen, or shown again.
  for (std::size_t i = 0; i < forms; ++i) {
    if (!old(i).child && now.forms[i].child) {
      Child("add", CountChildren(now, i), formNode(i));
      WindowEvent(formNode(i), "Create");
    }
    if (!old(i).shown && now.forms[i].shown) showing(i, true);
  }
  if (now.box && now.box != was.box) {
    Node box{Kind::Box, -1, -1, now.box};
    Child("add", CountChildren(now, forms), box);
    WindowEvent(box, "Create");
    State(box, "showing", true);
  }
  // A form that a box stops from taking input, or that takes it again: it and
  // each of its objects, as their states answer.
  for (std::size_t i = 0; i < forms; ++i) {
    const bool sensitive = now.forms[i].sensitive;
    if (!stayed(i) || old(i).sensitive == sensitive) continue;
    for (const Node& object : FormAndObjects(i)) {
      State(object, "enabled", sensitive);
      State(object, "sensitive", sensitive);
    }
  }
  // Panes whose text changed: the old text deleted, the new one inserted.
  for (std::size_t i = 0; i < forms; ++i) {
    if (!stayed(i)) continue;
    const std::vector<std::string>& texts = now.forms[i].texts;
    for (std::size_t j = 0; j < texts.size(); ++j) {
      std::vector<std::string> before = old(i).texts;
      if (j >= before.size() || before[j] == texts[j]) continue;
      Node pane{Kind::Control, static_cast<int>(i), static_cast<int>(j), 0};
      Emit(pane, kObject, "TextChanged", "delete", 0, CharacterCount(before[j]), Value::String, before[j]);
      Emit(pane, kObject, "TextChanged", "insert", 0, CharacterCount(texts[j]), Value::String, texts[j]);
      Emit(pane, kObject, "PropertyChange", "accessible-name", 0, 0, Value::String, texts[j]);
    }
  }
  // Controls whose description changed with them: the buttons that the panes label.
  for (std::size_t i = 0; i < forms; ++i) {
    if (!stayed(i)) continue;
    const std::vector<std::string>& descriptions = now.forms[i].descriptions;
    for (std::size_t j = 0; j < descriptions.size(); ++j) {
      if (j >= old(i).descriptions.size() || old(i).descriptions[j] == descriptions[j]) continue;
      Node control{Kind::Control, static_cast<int>(i), static_cast<int>(j), 0};
      Emit(control, kObject, "PropertyChange", "accessible-description", 0, 0, Value::String, descriptions[j]);
    }
  }
  for (std::size_t i = 0; i < forms; ++i)
    if (old(i).active && !now.forms[i].active && now.forms[i].shown) deactivated.push_back(formNode(i));
  if (was.box && was.box == now.box && was.boxActive && !now.boxActive) deactivated.push_back(Node{Kind::Box, -1, -1, now.box});
  // A form's description is what its panes say. A reader presents the active
  // window's new description as it changes (the next couplet after a choice),
  // and a window's with the window as it is activated: so the change comes
  // first, whether the form is active or not (a box above it), and what the
  // reader keeps of it is never stale.
  for (std::size_t i = 0; i < forms; ++i) {
    const FormState& state = now.forms[i];
    if (stayed(i) && state.description != old(i).description)
      Emit(formNode(i), kObject, "PropertyChange", "accessible-description", 0, 0, Value::String, state.description);
  }
  for (std::size_t i = 0; i < forms; ++i)
    if (now.forms[i].active && !old(i).active) Activation(formNode(i), true);
  if (now.box && now.boxActive && !(was.box == now.box && was.boxActive)) {
    Activation(Node{Kind::Box, -1, -1, now.box}, true);
    // The focus is on OK, the default button, as the box opens.
    State(Node{Kind::BoxButton, -1, 0, now.box}, "focused", true);
  }
  for (const Node& window : deactivated) Activation(window, false);
}

void EmitNow(void*) {
  if (!running || !Connection() || !AnyoneListens()) return;
  Snapshot now = Take();
  EmitDifferences(seen, now);
  seen = std::move(now);
}

// The window system's news that may change what a reader is told: a window
// mapped or unmapped, the focus or the active window moved.
int WatchWindowSystem(void* event, void*) {
  const XEvent& x = *static_cast<XEvent*>(event);
  static Atom activeWindow = XInternAtom(fl_display, "_NET_ACTIVE_WINDOW", False);
  switch (x.type) {
    case MapNotify:
    case UnmapNotify:
    case FocusIn:
    case FocusOut:
      AccessibilityChanged();
      break;
    case PropertyNotify:
      if (x.xproperty.atom == activeWindow) AccessibilityChanged();
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

void StartEvents() {
  running = true;
  heardBefore = false;
  seen = Snapshot{};
  // The manager says which window is active on the root window; our own
  // interest in its properties is added to what FLTK already asked for.
  Window root = RootWindow(fl_display, fl_screen);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(fl_display, root, &attributes) && !(attributes.your_event_mask & PropertyChangeMask))
    XSelectInput(fl_display, root, attributes.your_event_mask | PropertyChangeMask);
  Fl::add_system_handler(WatchWindowSystem, nullptr);
}

void ListenersChanged(bool anyone) {
  if (!anyone || !running) return;  // nothing is looked at or sent until one comes
  // The first listener hears the application as it stands, as if each window
  // had just come; one that comes later finds the tree as it is.
  if (heardBefore) seen = Take();
  heardBefore = true;
  AccessibilityChanged();
}

void StopEvents() {
  running = false;
  Fl::remove_system_handler(WatchWindowSystem);
  Fl::remove_timeout(EmitNow);
}

}  // namespace atspi

void AccessibilityChanged() {
  if (atspi::running && atspi::AnyoneListens() && !Fl::has_timeout(atspi::EmitNow))
    Fl::add_timeout(0.0, atspi::EmitNow);
}

}  // namespace fltk_backend
