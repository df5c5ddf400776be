#pragma once

// What each window and control is to a screen reader, said once for every
// backend: Windows exports it through Active Accessibility, X11 through AT-SPI.
// The facts that only the window system knows (where an object is on the
// screen, whether it is showing, enabled or active) each backend reads live.

#include <string>

class TForm;
class TControl;
class TStaticText;

// The roles both exports give, named as both name them: AT-SPI's frame,
// dialog, push button and label; Active Accessibility's client (a form's
// client object, the system's own window object around it), dialog, push
// button and static text.
enum class TAccessibleRole {
  Frame,       // a form
  Dialog,      // a message box: modal, holding its text and its buttons
  PushButton,  // a speed button, or a message box's button
  Label,       // a static text, or a message box's text
};

struct TAccessibleDescription {
  TAccessibleRole role = TAccessibleRole::Label;
  // In the encoding each function below states: each backend converts them
  // at its edge, as it does the texts it draws.
  std::string name;  // what the reader says
  // What the reader says after the name: a button's, the text of the pane
  // that labels it (the statement it confirms); empty for none.
  std::string description;
  std::string text;  // a label's whole text, line breaks and TABs kept
  bool pressable = false;  // one action, which presses it as the mouse's click does
};

// The application as a screen reader names it: its windows' class.
inline constexpr const char* kApplicationName = "Quirandel";

// The action of a pressable object: its name for programs, and for the user.
inline constexpr const char* kPressActionName = "click";
inline constexpr const char* kPressActionLabel = "Premi";

// A form and its controls, with their texts in Windows-1252 (the forms'
// tables hold them so).
TAccessibleDescription Describe(const TForm& form);
TAccessibleDescription Describe(const TControl& control);

// The pane that labels and describes a control, as its form's stored
// description pairs them (TStaticText::LabelFor, the other way), or nullptr.
// A reader that follows relations (AT-SPI's labelled-by and described-by,
// label-for and description-for) is given both ways.
const TStaticText* LabelOf(const TControl& control);

// A message box and its parts: the box is named by its title, and holds its
// text as a label and its buttons. The texts are given back in the encoding
// they are given in: the backend's own (UTF-8 for the X11 box, which
// converted and checked them as it was made).
TAccessibleDescription DescribeMessageBox(const std::string& title);
TAccessibleDescription DescribeMessageBoxText(const std::string& text);
TAccessibleDescription DescribeMessageBoxButton(const std::string& label);
