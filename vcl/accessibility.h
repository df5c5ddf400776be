#pragma once

// What each window and control is to a screen reader, said once for every
// backend: Windows exports it through Active Accessibility, X11 through AT-SPI.
// The facts that only the window system knows (where an object is on the
// screen, whether it is showing, enabled or active) each backend reads live.

#include <string>

class TForm;
class TControl;

enum class TAccessibleRole {
  Frame,       // a form
  Alert,       // a message box
  PushButton,  // a speed button, or a message box's button
  Label,       // a static text, or a message box's text
};

struct TAccessibleDescription {
  TAccessibleRole role = TAccessibleRole::Label;
  // Windows-1252, as every text of the program: each backend converts them
  // at its edge, as it does the texts it draws.
  std::string name;  // what the reader says
  std::string text;  // a label's whole text, line breaks and TABs kept
  bool pressable = false;  // one action, which presses it as the mouse's click does
};

// The application as a screen reader names it: its windows' class.
inline constexpr const char* kApplicationName = "Quirandel";

// The action of a pressable object: its name for programs, and for the user.
inline constexpr const char* kPressActionName = "click";
inline constexpr const char* kPressActionLabel = "Premi";

TAccessibleDescription Describe(const TForm& form);
TAccessibleDescription Describe(const TControl& control);

// A message box and its parts: the box is named by its title, and holds its
// text as a label and its buttons.
TAccessibleDescription DescribeMessageBox(const std::string& title);
TAccessibleDescription DescribeMessageBoxText(const std::string& text);
TAccessibleDescription DescribeMessageBoxButton(const std::string& label);
