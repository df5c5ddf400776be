#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/x.H>

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "vcl/common/text_encoding.h"
#include "vcl/fltk/atspi/atspi.h"
#include "vcl/fltk/desktop_colours.h"
#include "vcl/fltk/desktop_scale.h"
#include "vcl/fltk/input_across_rescale.h"
#include "vcl/fltk/message_box.h"
#include "vcl/fltk/native.h"
#include "vcl/fltk/x_libraries.h"

using namespace fltk_backend;

TApplication::TApplication() : native_(std::make_unique<Native>()) {}

TApplication::~TApplication() { DestroyForms(); }

namespace fltk_backend {

void RescaleApplication() {
  // A hint shown now was drawn at the old size beside a control that the new
  // layout moves away: it goes, and the pointer, which the new layout may put
  // over another control, enters anew as it next moves (the hint with it).
  Fl_Tooltip::exit(nullptr);
  Fl::belowmouse(nullptr);
  Fl_Tooltip::size(FormFontSize({nullptr, -11}));
  // Each window drawn as soon as it has its new size: the server shows a
  // resized window's old pixels, or none, until it is drawn again.
  for (const auto& form : Application->Forms()) {
    Rescale(*form);
    Fl::flush();
  }
  RescaleOpenBox();
}

void RecolourApplication() {
  for (const auto& form : Application->Forms())
    for (const auto& control : form->Controls())
      if (auto* button = dynamic_cast<TSpeedButton*>(control.get())) Recolour(*button);
  // The shown windows (the forms, an open box, a hint) now; a hidden form is
  // drawn in them as it shows.
  for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window)) window->redraw();
  Fl::flush();
}

}  // namespace fltk_backend

namespace {

// The desktop's new scale, drawn before anything else is done.
void TakeDpi(int dpi) {
  const int before = Dpi();
  SetDpi(dpi);
  RescaleApplication();
  Fl::flush();
  TookDpi(before, dpi);
}

}  // namespace

void TApplication::Initialize() {
  terminated_ = false;
  OpenDisplay();
  Fl::visible_focus(0);
  SetColours(StartingColours());
  // The window system's default hint timing: shown after half a second.
  Fl_Tooltip::delay(0.5f);
  Fl_Tooltip::hoverdelay(0.1f);
  Fl_Tooltip::font(FormFont());
  Fl_Tooltip::size(FormFontSize({nullptr, -11}));
}

void TApplication::Run() {
  TForm* main = MainForm();
  if (!main) return;
  main->Show();  // returns once the window is exposed
  Fl::flush();   // the first frame, before anything the window does not need
  FollowDesktop(TakeDpi, RecolourApplication);
  FollowScreenChanges();
  StartAccessibility();
  while (!terminated_ && main->Visible()) Fl::wait();
  for (const auto& form : forms_) form->native().window->hide();
  Fl::flush();
}

void TApplication::Terminate() { terminated_ = true; }

int TApplication::MessageBox(const char* text, const char* caption, unsigned flags) {
  BoxContent content;
  content.title = Utf8FromWindows1252(caption ? caption : "");
  content.text = Utf8FromWindows1252(text ? text : "");
  content.cancelButton = (flags & 0x0F) == MB_OKCANCEL;
  return RunMessageBox(content);
}

void TApplication::ShowErrorBox(const std::string& message) {
  BoxContent content;
  content.title = Title();
  content.text = Utf8FromWindows1252(message);
  content.errorIcon = true;
  RunMessageBox(content);
}

std::string TApplication::Title() const {
  char path[PATH_MAX] = {};
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string name = length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "";
  name = name.substr(name.find_last_of('/') + 1);
  return name.substr(0, name.find('.'));
}
