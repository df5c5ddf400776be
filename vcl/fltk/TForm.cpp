#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/x.H>

#include "vcl/fltk/native.h"
#include "vcl/fltk/window_hints.h"

namespace fltk_backend {

FormWindow::FormWindow(TForm& owner, int x, int y, int w, int h)
    : Fl_Double_Window(x, y, w, h), form(owner) {}

int FormWindow::handle(int event) {
  switch (event) {
    case FL_PUSH:
    case FL_RELEASE:
    case FL_DRAG:
    case FL_MOUSEWHEEL:
    case FL_KEYDOWN:
    case FL_KEYUP:
    case FL_SHORTCUT:
      if (!inputEnabled) return 1;  // swallowed: a modal box is open
      break;
    default:
      break;
  }
  return Fl_Double_Window::handle(event);
}

namespace {

void CloseRequested(Fl_Widget* widget, void*) {
  auto& window = static_cast<FormWindow&>(*widget);
  // FLTK also sends Escape here; the forms have no keyboard command.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  if (!window.inputEnabled) return;
  if (&window.form == Application->MainForm()) {
    Application->Terminate();
  } else {
    window.form.Hide();
  }
}

}  // namespace
}  // namespace fltk_backend

using namespace fltk_backend;

TForm::TForm(const TFormSettings& settings) : settings_(settings), native_(std::make_unique<Native>()) {
  Fl::visible_focus(0);
  native_->window = std::make_unique<FormWindow>(*this, settings.left, settings.top,
                                                 Scale(settings.clientWidth), Scale(settings.clientHeight));
  FormWindow& window = *native_->window;
  window.end();
  window.label(settings.caption);
  window.color(FL_BACKGROUND_COLOR);
  window.labelfont(FormFont());
  window.labelsize(FormFontSize(settings.font));
  window.size_range(window.w(), window.h(), window.w(), window.h());
  window.callback(CloseRequested);
  if (auto pixmap = LoadTransparentPixmap(settings.icon)) {
    native_->icon = std::make_unique<Fl_RGB_Image>(pixmap.get(), FL_BACKGROUND_COLOR);
    window.icon(native_->icon.get());
  }
}

TForm::~TForm() {
  // Controls first: their widgets belong to the window.
  controls_.clear();
  native_->window->hide();
}

void TForm::Show() {
  FormWindow& window = *native_->window;
  bool firstTime = !window.shown();
  window.show();
  if (firstTime) SetWindowHints(window, settings_.borderStyle == TBorderStyle::bsToolWindow);
  Activate(window);
}

void TForm::Hide() {
  FormWindow& window = *native_->window;
  bool wasActive = IsActive(window);
  window.hide();
  TForm* main = Application->MainForm();
  if (wasActive && main && main != this && main->Visible()) Activate(*main->native().window);
}

bool TForm::Visible() const { return native_->window->shown() && native_->window->visible(); }
