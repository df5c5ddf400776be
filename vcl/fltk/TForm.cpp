#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/x.H>

#include <string>
#include <vector>

#include "vcl/fltk/native.h"
#include "vcl/fltk/window_hints.h"

namespace fltk_backend {

FormWindow::FormWindow(TForm& owner, int frameLeft, int frameTop, int w, int h, WindowRole role)
    : TopLevelWindow(frameLeft, frameTop, w, h, role), form(owner) {}

namespace {

// The window to the front, and the forms it owns still above it.
void RaiseWithOwned(FormWindow& window) {
  XRaiseWindow(fl_display, fl_xid(&window));
  for (const auto& form : Application->Forms()) {
    FormWindow& owned = *form->native().window;
    if (owned.shown() && owned.role.owner == &window) XRaiseWindow(fl_display, fl_xid(&owned));
  }
}

}  // namespace

int FormWindow::handle(int event) {
  switch (event) {
    case FL_PUSH:
      if (!inputEnabled) return 1;  // swallowed: a modal box is open
      if (!ManagerRuns()) {
        // Any button's press does what a window manager's click to focus
        // does where one runs. Taken here whatever the controls make of it:
        // FLTK would raise the window alone, above the windows it owns.
        RaiseWithOwned(*this);
        if (!IsActive(*this)) Activate(*this);
        Fl_Double_Window::handle(event);
        return 1;
      }
      break;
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

void Rescale(TForm& form) {
  FormWindow& window = *form.native().window;
  const TFormSettings& settings = form.Settings();
  window.labelsize(FormFontSize(settings.font));
  window.SetClientSize(Scale(settings.clientWidth), Scale(settings.clientHeight));
  for (const auto& control : form.Controls()) {
    if (auto* text = dynamic_cast<TStaticText*>(control.get()))
      Rescale(*text);
    else
      Rescale(static_cast<TSpeedButton&>(*control));
  }
}

}  // namespace fltk_backend

using namespace fltk_backend;

TForm::TForm(const TFormSettings& settings) : settings_(settings), native_(std::make_unique<Native>()) {
  Fl::visible_focus(0);
  // A tool window is no task-bar window of its own, as on Windows.
  WindowRole role;
  if (settings.borderStyle == TBorderStyle::bsToolWindow) role = {WindowKind::Utility, nullptr, false, false};
  native_->window = std::make_unique<FormWindow>(*this, settings.left, settings.top, Scale(settings.clientWidth),
                                                 Scale(settings.clientHeight), role);
  FormWindow& window = *native_->window;
  window.end();
  window.label(settings.caption);
  window.color(FL_BACKGROUND_COLOR);
  window.labelfont(FormFont());
  window.labelsize(FormFontSize(settings.font));
  window.callback(CloseRequested);
  // The program icon at the sizes that title bars and task bars take.
  std::vector<const Fl_RGB_Image*> icons;
  for (const char* size : {"", "_16", "_48"}) {
    if (!settings.icon) break;
    if (auto pixmap = LoadTransparentPixmap((std::string(settings.icon) + size).c_str())) {
      native_->icons.push_back(std::make_unique<Fl_RGB_Image>(pixmap.get(), FL_BACKGROUND_COLOR));
      icons.push_back(native_->icons.back().get());
    }
  }
  if (!icons.empty()) window.icons(icons.data(), static_cast<int>(icons.size()));
}

TForm::~TForm() {
  // Controls first: their widgets belong to the window.
  controls_.clear();
  native_->window->hide();
}

void TForm::Show() {
  FormWindow& window = *native_->window;
  // The other forms belong to the main one: above it, minimised with it.
  TForm* main = Application->MainForm();
  if (main && main != this) window.role.owner = main->native().window.get();
  window.show();
  Activate(window);
}

void TForm::Hide() {
  FormWindow& window = *native_->window;
  bool wasActive = IsActive(window);
  window.hide();
  TForm* main = Application->MainForm();
  if (wasActive && main && main != this && main->Visible()) Activate(*main->native().window);
}

// A minimised form is still visible, as on Windows: only Hide hides it.
bool TForm::Visible() const { return native_->window->shown(); }
