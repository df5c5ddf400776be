#pragma once

// The accessible objects of the AT-SPI export, found again from their object
// paths at every question, so that a path whose window is gone finds nothing.

#include <FL/Fl_Widget.H>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/accessibility.h"
#include "vcl/fltk/message_box.h"
#include "vcl/forms.h"

namespace fltk_backend::atspi {

enum class Kind { Application, Form, Control, Box, BoxText, BoxButton };

struct Node {
  Kind kind = Kind::Application;
  int form = -1;   // index in the application's forms
  int part = -1;   // a control's index in its form, a box button's in its box
  unsigned box = 0;  // the box's serial number

  bool operator==(const Node&) const = default;
};

std::optional<Node> Resolve(std::string_view path);
std::string PathOf(const Node& node);

TForm* FormOf(const Node& node);
TControl* ControlOf(const Node& node);
OpenBox* BoxOf(const Node& node);

// The window and the widget that show the object (none for the application).
Fl_Window* WindowOf(const Node& node);
Fl_Widget* WidgetOf(const Node& node);

// Role, name (UTF-8), description, text and action, from the layer's one description.
TAccessibleDescription Facts(const Node& node);
// An object's description: a form's, what its panes say, one per line; a
// control's, the text of the pane that labels it.
std::string DescriptionOf(const Node& node);

// An object's relations to others, by AT-SPI's relation numbers: a button
// is labelled and described by its pane, and the pane is the label and the
// description of the button.
struct Relation {
  unsigned type = 0;
  std::vector<Node> targets;
};
std::vector<Relation> Relations(const Node& node);

// Whether a form is one of the application's children: shown, minimised or
// not (a minimised window is still the program's, as on Windows; it only
// stops showing). GetChildren and the children-changed events both ask this.
bool IsChild(const Node& form);

std::optional<Node> Parent(const Node& node);
std::vector<Node> Children(const Node& node);
int IndexInParent(const Node& node);

// AT-SPI's role number and its name.
unsigned RoleNumber(TAccessibleRole role);
const char* RoleName(TAccessibleRole role);
unsigned ApplicationRole();

bool Showing(const Node& node);
bool Active(const Node& node);
bool Focused(const Node& node);
// Whether input reaches it now (no modal box above it).
bool Sensitive(const Node& node);
// AT-SPI's state set, as its two 32-bit words.
std::vector<unsigned> States(const Node& node);

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};
// A caller's coordinate moved by its origin, held within int: a point
// beyond that lies off every window anyway.
int Shifted(int origin, std::int32_t by);

// On the screen, as it is now; empty when the window is not shown.
std::optional<Rect> ScreenRect(const Node& node);
// The screen position of coordinates of the given AT-SPI type (0 screen,
// 1 window, 2 parent) about the object; nullopt for an unknown type.
std::optional<Rect> Origin(const Node& node, unsigned coordType);

// Presses the object as the mouse does, if it can be pressed now.
bool CanPress(const Node& node);
void Press(const Node& node);

}  // namespace fltk_backend::atspi
