#pragma once

#include <FL/Fl_Window.H>

#include <string>
#include <vector>

#include "vcl/fltk/text_layout.h"
#include "vcl/fltk/top_level_window.h"

namespace fltk_backend {

// What the open box shows, for the box itself and for the test driver.
struct BoxContent {
  std::string title;   // UTF-8
  std::string text;    // UTF-8
  bool errorIcon = false;
  bool cancelButton = false;
};

struct OpenBox {
  BoxContent content;
  TopLevelWindow* window = nullptr;
  std::vector<Fl_Widget*> buttons;  // OK first; OK is the default
  int result = 0;
  unsigned serial = 0;           // one number per box ever opened
  Fl_Widget* text = nullptr;     // the text, drawn as `lines` say
  std::vector<TextLine> lines;
  Fl_Widget* icon = nullptr;     // the error icon, if any
  OpenBox* outer = nullptr;      // the box open when this one opened
};

// The box on screen, or nullptr.
OpenBox* CurrentBox();

// Lays the open box out again at the DPI in force, its top-left corner kept.
void RescaleOpenBox();

// Shows the box modal to the whole application and returns IDOK or IDCANCEL
// once it is dismissed.
int RunMessageBox(const BoxContent& content);

}  // namespace fltk_backend
