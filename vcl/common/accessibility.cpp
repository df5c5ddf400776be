/*
 * Builds the descriptions a screen reader is given for forms, controls and message boxes. Label
 * and Button fill in the two roles that controls and message boxes share, so both kinds of window
 * present them alike. Each call copies the texts as they stand, so a description does not follow a
 * caption that changes later.
 */
#include "vcl/accessibility.h"

#include "vcl/forms.h"

namespace {

TAccessibleDescription Label(const std::string& text) {
  TAccessibleDescription label;
  label.role = TAccessibleRole::Label;
  label.name = text;
  label.text = label.name;
  return label;
}

TAccessibleDescription Button(const char* name) {
  TAccessibleDescription button;
  button.role = TAccessibleRole::PushButton;
  button.name = name ? name : "";
  button.pressable = true;
  return button;
}

}  // namespace

TAccessibleDescription Describe(const TForm& form) {
  TAccessibleDescription frame;
  frame.role = TAccessibleRole::Frame;
  frame.name = form.Settings().caption ? form.Settings().caption : "";
  return frame;
}

TAccessibleDescription Describe(const TControl& control) {
  // The pointer cast gives null for anything but a pane. The reference cast below throws
  // std::bad_cast for a control that is not a speed button either, so a new control class needs
  // its own branch first.
  if (auto* text = dynamic_cast<const TStaticText*>(&control)) return Label(text->Caption());
  // A speed button is named by its hint, as the mouse user reads it, or else by its caption.
  auto& button = dynamic_cast<const TSpeedButton&>(control);
  const char* hint = button.Hint();
  // An empty hint counts as none: SpeedButton1 has the hint "" and is named by its caption, "OK".
  TAccessibleDescription described = Button(hint && *hint ? hint : button.Caption());
  // Two buttons of one hint are told apart by what each confirms.
  if (const TStaticText* label = LabelOf(control)) described.description = label->Caption();
  return described;
}

const TStaticText* LabelOf(const TControl& control) {
  for (const auto& other : control.Owner().Controls()) {
    auto* pane = dynamic_cast<const TStaticText*>(other.get());
    // The link is stored on the pane alone, so the way back is a search; the first pane that names
    // the control wins.
    if (pane && pane->LabelFor() == &control) return pane;
  }
  return nullptr;
}

TAccessibleDescription DescribeMessageBox(const std::string& title) {
  TAccessibleDescription box;
  box.role = TAccessibleRole::Dialog;
  box.name = title;
  return box;
}

TAccessibleDescription DescribeMessageBoxText(const std::string& text) { return Label(text); }

TAccessibleDescription DescribeMessageBoxButton(const std::string& label) { return Button(label.c_str()); }
