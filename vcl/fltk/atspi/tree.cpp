/*
 * Gives each form, control and message box part an object path, and answers what it is, where it
 * stands in the tree, what state it is in and where it is on the screen. A Node holds only indices
 * and a box serial, never a pointer, so each question looks the live object up again through
 * FormOf, ControlOf or BoxOf. When the object has gone, those lookups give null and the answers
 * fall back to an empty or default value. Resolve turns a path into a Node and PathOf turns it
 * back; Children and Parent define the tree that IndexInParent searches.
 */
#include "vcl/fltk/atspi/tree.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <algorithm>
#include <charconv>
#include <climits>

#include "vcl/common/text_encoding.h"
#include "vcl/fltk/native.h"
#include "vcl/fltk/pane_widget.h"

namespace fltk_backend::atspi {

namespace {

constexpr std::string_view kPrefix = "/org/a11y/atspi/accessible/";

// Reads a number below `limit` at the front of `text` and moves past it: in
// canonical decimal only (no sign, no leading zero), so that each object has
// one path, and only one that names something that exists.
std::optional<std::size_t> Number(std::string_view& text, std::size_t limit) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // "0" alone is accepted, "07" is not.
  if (digits == 0 || (digits > 1 && text.front() == '0')) return std::nullopt;
  std::size_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + digits, value);
  // A number too large for size_t comes back as an error, so it is refused and does not wrap to a
  // small, valid index. On any refusal the text has not been moved.
  if (error != std::errc() || end != text.data() + digits || value >= limit) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

// Leaves the text as it was when the character is not there, so Resolve can try one letter after
// another on the same rest.
bool Eat(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

int FormCount() { return static_cast<int>(Application->Forms().size()); }

}  // namespace

// Paths: root; f<form>; f<form>c<control>; b<box>; b<box>t; b<box>k<button>.
std::optional<Node> Resolve(std::string_view path) {
  // The default Node stands for the application, here and in Parent.
  if (path == "/org/a11y/atspi/accessible/root") return Node{};
  if (path.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  std::string_view rest = path.substr(kPrefix.size());
  Node node;
  if (Eat(rest, 'f')) {
    // For "f2c5" this reads 2 and leaves "c5"; the control's number is then checked against that
    // very form's list. A hidden form still resolves, though Children leaves it out.
    auto form = Number(rest, Application->Forms().size());
    if (!form) return std::nullopt;
    node.kind = Kind::Form;
    node.form = static_cast<int>(*form);
    if (Eat(rest, 'c')) {
      auto control = Number(rest, Application->Forms()[*form]->Controls().size());
      if (!control) return std::nullopt;
      node.kind = Kind::Control;
      node.part = static_cast<int>(*control);
    }
  } else if (Eat(rest, 'b')) {
    // Only the box on the screen: its serial, and its buttons.
    OpenBox* box = CurrentBox();
    // Number refuses values at or above its limit, so the limit is one past the serial; the serial
    // is widened first so that the sum is made in size_t.
    auto serial = box ? Number(rest, std::size_t{box->serial} + 1) : std::nullopt;
    if (!serial || *serial != box->serial) return std::nullopt;
    node.kind = Kind::Box;
    node.box = box->serial;
    if (Eat(rest, 't')) {
      node.kind = Kind::BoxText;
    } else if (Eat(rest, 'k')) {
      auto button = Number(rest, box->buttons.size());
      if (!button) return std::nullopt;
      node.kind = Kind::BoxButton;
      node.part = static_cast<int>(*button);
    }
  } else {
    return std::nullopt;
  }
  // Anything left over, as in "f2x" or "b3t1", makes the whole path invalid; otherwise several
  // paths would name one object.
  if (!rest.empty()) return std::nullopt;
  return node;
}

// Writes the path from the fields alone, without checking that the object still exists; Resolve
// does that when the path comes back.
std::string PathOf(const Node& node) {
  std::string path(kPrefix);
  switch (node.kind) {
    case Kind::Application: return path + "root";
    case Kind::Form: return path + "f" + std::to_string(node.form);
    case Kind::Control: return path + "f" + std::to_string(node.form) + "c" + std::to_string(node.part);
    case Kind::Box: return path + "b" + std::to_string(node.box);
    case Kind::BoxText: return path + "b" + std::to_string(node.box) + "t";
    case Kind::BoxButton: return path + "b" + std::to_string(node.box) + "k" + std::to_string(node.part);
  }
  return path;
}

// The kind is not looked at, so a control's node gives the form it is on. Box nodes made here
// carry form -1 and give null.
TForm* FormOf(const Node& node) {
  if (node.form < 0 || node.form >= FormCount()) return nullptr;
  return Application->Forms()[static_cast<std::size_t>(node.form)].get();
}

// The index is checked against the list on each call, so a node kept while controls were removed
// gives null once its index is past the end.
TControl* ControlOf(const Node& node) {
  TForm* form = FormOf(node);
  if (!form || node.kind != Kind::Control || node.part < 0) return nullptr;
  auto index = static_cast<std::size_t>(node.part);
  return index < form->Controls().size() ? form->Controls()[index].get() : nullptr;
}

// The serial must match the open box: a node kept from box 3 gives null while box 4 is open, and
// does not pass for a part of it.
OpenBox* BoxOf(const Node& node) {
  OpenBox* box = CurrentBox();
  bool isBox = node.kind == Kind::Box || node.kind == Kind::BoxText || node.kind == Kind::BoxButton;
  return isBox && box && box->serial == node.box ? box : nullptr;
}

Fl_Window* WindowOf(const Node& node) {
  if (OpenBox* box = BoxOf(node)) return box->window;
  TForm* form = FormOf(node);
  return form ? form->native().window.get() : nullptr;
}

Fl_Widget* WidgetOf(const Node& node) {
  switch (node.kind) {
    case Kind::Application: return nullptr;
    case Kind::Form:
    case Kind::Box: return WindowOf(node);
    case Kind::Control: {
      TControl* control = ControlOf(node);
      // A dynamic_cast of null is null, so a control that has gone falls through both tests, as
      // does one of another class.
      if (auto* text = dynamic_cast<TStaticText*>(control)) return text->native().widget;
      if (auto* button = dynamic_cast<TSpeedButton*>(control)) return button->native().widget;
      return nullptr;
    }
    case Kind::BoxText: return BoxOf(node) ? BoxOf(node)->text : nullptr;
    case Kind::BoxButton: {
      OpenBox* box = BoxOf(node);
      return box && node.part >= 0 && node.part < static_cast<int>(box->buttons.size())
                 ? box->buttons[static_cast<std::size_t>(node.part)]
                 : nullptr;
    }
  }
  return nullptr;
}

// A node whose object has gone breaks out of the switch and gets the default description, so
// callers need no check of their own before reading a field.
TAccessibleDescription Facts(const Node& node) {
  TAccessibleDescription facts;
  // The forms' texts are Windows-1252; the box's arrive here already in UTF-8.
  auto utf8 = [](TAccessibleDescription d) {
    d.name = Utf8FromWindows1252(d.name);
    d.description = Utf8FromWindows1252(d.description);
    d.text = Utf8FromWindows1252(d.text);
    return d;
  };
  switch (node.kind) {
    case Kind::Application:
      facts.role = TAccessibleRole::Frame;
      facts.name = kApplicationName;
      return facts;
    case Kind::Form:
      if (TForm* form = FormOf(node)) return utf8(Describe(*form));
      break;
    case Kind::Control:
      if (TControl* control = ControlOf(node)) return utf8(Describe(*control));
      break;
    case Kind::Box:
      if (OpenBox* box = BoxOf(node)) return DescribeMessageBox(box->content.title);
      break;
    case Kind::BoxText:
      if (OpenBox* box = BoxOf(node)) return DescribeMessageBoxText(box->content.text);
      break;
    case Kind::BoxButton:
      if (Fl_Widget* button = WidgetOf(node)) return DescribeMessageBoxButton(button->label() ? button->label() : "");
      break;
  }
  return facts;
}

// A control has its own description; a form's is made of its labels' texts in control order, one
// to a line, so "A" and "B" give "A\nB". The other kinds get an empty string.
std::string DescriptionOf(const Node& node) {
  if (node.kind == Kind::Control) return Facts(node).description;
  if (node.kind != Kind::Form) return {};
  std::string description;
  for (const Node& child : Children(node)) {
    TAccessibleDescription facts = Facts(child);
    if (facts.role != TAccessibleRole::Label) continue;
    if (!description.empty()) description += '\n';
    description += facts.text;
  }
  return description;
}

namespace {

// The object of one of a form's controls.
std::optional<Node> NodeOf(const Node& form, const TControl* control) {
  // The form is not checked for null: Relations calls this only after ControlOf has found a
  // control on that same form.
  const auto& controls = FormOf(form)->Controls();
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i].get() == control) return Node{Kind::Control, form.form, static_cast<int>(i), 0};
  return std::nullopt;
}

}  // namespace

std::vector<Relation> Relations(const Node& node) {
  // AT-SPI's own relation numbers, so they must not be renumbered.
  enum : unsigned { kLabelFor = 1, kLabelledBy = 2, kDescriptionFor = 17, kDescribedBy = 18 };
  TControl* control = ControlOf(node);
  if (!control) return {};
  auto* pane = dynamic_cast<TStaticText*>(control);
  // Each link is told from both ends: the label points at its button here, and the button points
  // back at its label below. NodeOf takes only the form's index from the node, so the control's
  // own node serves.
  if (std::optional<Node> button = pane && pane->LabelFor() ? NodeOf(node, pane->LabelFor()) : std::nullopt)
    return {{kLabelFor, {*button}}, {kDescriptionFor, {*button}}};
  if (std::optional<Node> label = LabelOf(*control) ? NodeOf(node, LabelOf(*control)) : std::nullopt)
    return {{kLabelledBy, {*label}}, {kDescribedBy, {*label}}};
  return {};
}

// Worked out from the kind alone, whether or not the object still exists. Unused fields get the
// same -1 and 0 as in Children, so that nodes for one object carry equal values.
std::optional<Node> Parent(const Node& node) {
  switch (node.kind) {
    case Kind::Application: return std::nullopt;
    case Kind::Form:
    case Kind::Box: return Node{};
    case Kind::Control: return Node{Kind::Form, node.form, -1, 0};
    case Kind::BoxText:
    case Kind::BoxButton: return Node{Kind::Box, -1, -1, node.box};
  }
  return std::nullopt;
}

// Whether a form counts among the application's children; false for any other kind of node. States
// uses it as well, to tell a minimised form from a hidden one.
bool IsChild(const Node& form) {
  TForm* shown = form.kind == Kind::Form ? FormOf(form) : nullptr;
  return shown && shown->Visible();
}

std::vector<Node> Children(const Node& node) {
  std::vector<Node> children;
  switch (node.kind) {
    case Kind::Application:
      // The windows on the screen: the forms shown, then the open box.
      for (int i = 0; i < FormCount(); ++i)
        if (IsChild({Kind::Form, i, -1, 0})) children.push_back({Kind::Form, i, -1, 0});
      if (OpenBox* box = CurrentBox()) children.push_back({Kind::Box, -1, -1, box->serial});
      break;
    case Kind::Form:
      if (TForm* form = FormOf(node))
        for (std::size_t i = 0; i < form->Controls().size(); ++i)
          children.push_back({Kind::Control, node.form, static_cast<int>(i), 0});
      break;
    case Kind::Box:
      if (OpenBox* box = BoxOf(node)) {
        // The text comes first, so button k is child k + 1 of the box.
        children.push_back({Kind::BoxText, -1, -1, box->serial});
        for (std::size_t i = 0; i < box->buttons.size(); ++i)
          children.push_back({Kind::BoxButton, -1, static_cast<int>(i), box->serial});
      }
      break;
    default:
      break;
  }
  return children;
}

// The position among the children, which need not be the form's number: with form 0 hidden and
// form 1 shown, form 1 has index 0 and form 0 gets -1. The application, having no parent, gets -1
// too.
int IndexInParent(const Node& node) {
  std::optional<Node> parent = Parent(node);
  if (!parent) return -1;
  std::vector<Node> siblings = Children(*parent);
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i] == node) return static_cast<int>(i);
  return -1;
}

// The numbers are AT-SPI's role values, with 0 as its invalid role; RoleName must stay in step
// with them.
unsigned RoleNumber(TAccessibleRole role) {
  switch (role) {
    case TAccessibleRole::Frame: return 23;
    // A dialog, not an alert: a reader's braille line shows a dialog with its
    // text ("Lithops Identificato dialog Lithops Zandor ... OK push button"),
    // and an alert with its title alone. Windows' own message box is a dialog too.
    case TAccessibleRole::Dialog: return 16;
    case TAccessibleRole::PushButton: return 43;
    case TAccessibleRole::Label: return 29;
  }
  return 0;
}

const char* RoleName(TAccessibleRole role) {
  switch (role) {
    case TAccessibleRole::Frame: return "frame";
    case TAccessibleRole::Dialog: return "dialog";
    case TAccessibleRole::PushButton: return "push button";
    case TAccessibleRole::Label: return "label";
  }
  return "unknown";
}

// Kept apart from RoleNumber because Facts describes the application as a Frame, which would give
// 23; a caller has to choose by the node's kind.
unsigned ApplicationRole() { return 75; }

// visible_r() also asks the widget's parents, so a control inside something hidden is not showing
// even if its own flag is set.
bool Showing(const Node& node) {
  if (node.kind == Kind::Application) return true;
  Fl_Window* window = WindowOf(node);
  Fl_Widget* widget = WidgetOf(node);
  // Not in a minimised window, which FLTK no longer counts visible.
  return window && widget && window->shown() && widget->visible_r();
}

// Asks about the node's window, so a control or box button counts as active along with it; States
// sets the bit for forms and boxes only.
bool Active(const Node& node) {
  if (node.kind == Kind::Application) return false;
  Fl_Window* window = WindowOf(node);
  return window && window->shown() && IsActive(*window);
}

bool Focused(const Node& node) {
  // The open box's OK button has the keyboard's focus (Enter presses it);
  // the forms' buttons never take it.
  return node.kind == Kind::BoxButton && node.part == 0 && Active(Node{Kind::Box, -1, -1, node.box});
}

// A form's input switch decides for the form and all its controls together; box parts and the
// application always answer true.
bool Sensitive(const Node& node) {
  if (node.kind == Kind::Form || node.kind == Kind::Control) {
    TForm* form = FormOf(node);
    return form && form->native().window->inputEnabled;
  }
  return true;
}

std::vector<unsigned> States(const Node& node) {
  enum : unsigned {
    // Bit positions in AT-SPI's state set, not masks: the loop at the end turns them into bits.
    kActive = 1, kEnabled = 8, kFocusable = 11, kFocused = 12, kIconified = 15, kModal = 16, kMultiLine = 17,
    kSensitive = 24, kShowing = 25, kVisible = 30, kReadOnly = 43,
  };
  std::vector<unsigned> bits;
  bool showing = Showing(node);
  // The application passes none of the tests here or below, so its state set stays empty.
  if (node.kind != Kind::Application) {
    if (showing) bits.insert(bits.end(), {kShowing, kVisible});
    if (Sensitive(node)) bits.insert(bits.end(), {kEnabled, kSensitive});
  }
  if ((node.kind == Kind::Form || node.kind == Kind::Box) && Active(node)) bits.push_back(kActive);
  // A form that is still the program's but does not show is minimised.
  if (node.kind == Kind::Form && !showing && IsChild(node)) bits.push_back(kIconified);
  if (node.kind == Kind::Box) bits.push_back(kModal);
  // Only the first button can hold the focus, in step with Focused.
  if (node.kind == Kind::BoxButton && node.part == 0) bits.push_back(kFocusable);
  if (Focused(node)) bits.push_back(kFocused);
  if (Facts(node).role == TAccessibleRole::Label && node.kind != Kind::Application)
    bits.insert(bits.end(), {kMultiLine, kReadOnly});
  std::vector<unsigned> words(2, 0);
  // The set travels as two 32-bit words, low one first: kFocused, 12, is bit 12 of word 0, and
  // kReadOnly, 43, is bit 11 of word 1.
  for (unsigned bit : bits) words[bit / 32] |= 1u << (bit % 32);
  return words;
}

namespace {

// The client area's top left corner on the screen, as the server has it now.
std::optional<Rect> ClientArea(Fl_Window& window) {
  if (!window.shown()) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  // Asks the X server where the window's own (0, 0) lies on the root window. The call needs
  // somewhere to put the child window, which is not used.
  XTranslateCoordinates(fl_display, fl_xid(&window), RootWindow(fl_display, fl_screen), 0, 0, &x, &y, &child);
  return Rect{x, y, window.w(), window.h()};
}

}  // namespace

// Adds in 64 bits and holds the result within int, so an offset sent from outside cannot overflow:
// INT_MAX shifted by 1 stays INT_MAX.
int Shifted(int origin, std::int32_t by) {
  const std::int64_t sum = std::int64_t{origin} + by;
  return static_cast<int>(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
}

std::optional<Rect> ScreenRect(const Node& node) {
  Fl_Window* window = WindowOf(node);
  Fl_Widget* widget = WidgetOf(node);
  if (!window || !widget || !Showing(node)) return std::nullopt;
  std::optional<Rect> client = ClientArea(*window);
  // A window's x() and y() are already screen positions, so adding them would count the place
  // twice.
  if (!client || widget == window) return client;
  // FLTK counts a widget's position from its window, whatever groups lie between: a client area at
  // (100, 50) and a widget at (8, 10) give (108, 60).
  return Rect{client->x + widget->x(), client->y + widget->y(), widget->w(), widget->h()};
}

// The point that coordinates of the given type are counted from: 0 is the screen, 1 the node's
// window, 2 its parent. It is nullopt for another type, or when that window or parent is not on
// the screen.
std::optional<Rect> Origin(const Node& node, unsigned coordType) {
  switch (coordType) {
    case 0: return Rect{};
    case 1: {
      Fl_Window* window = WindowOf(node);
      return window ? ClientArea(*window) : std::nullopt;
    }
    case 2: {
      std::optional<Node> parent = Parent(node);
      // Forms and boxes have the application as parent, which has no place of its own, so the
      // screen's corner serves.
      if (!parent || parent->kind == Kind::Application) return Rect{};
      return ScreenRect(*parent);
    }
    default: return std::nullopt;
  }
}

bool CanPress(const Node& node) {
  if (!Facts(node).pressable || !Showing(node) || !Sensitive(node)) return false;
  return node.kind == Kind::Control || node.kind == Kind::BoxButton;
}

// Checks again at the moment of pressing, so a node that has gone, is hidden or has its form's
// input switched off does nothing.
void Press(const Node& node) {
  if (!CanPress(node)) return;
  // ControlOf gives null for a box button, which sends it to the branch below, where the widget's
  // own callback is run.
  if (auto* button = dynamic_cast<TSpeedButton*>(ControlOf(node))) {
    button->Click();
  } else if (Fl_Widget* widget = WidgetOf(node)) {
    widget->do_callback();
  }
}

}  // namespace fltk_backend::atspi
