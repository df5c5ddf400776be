#include "vcl/fltk/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>

#include "vcl/fltk/native.h"
#include "vcl/fltk/text_layout.h"
#include "vcl/fltk/top_level_window.h"
#include "vcl/fltk/window_hints.h"

namespace fltk_backend {

namespace {

OpenBox* current = nullptr;

// The window system's error icon: a red disc with a white cross.
class ErrorIcon : public Fl_Widget {
public:
  ErrorIcon(int x, int y, int size) : Fl_Widget(x, y, size, size) {}
  void draw() override {
    fl_color(fl_rgb_color(0xFF, 0, 0));
    fl_pie(x(), y(), w(), h(), 0, 360);
    fl_color(FL_WHITE);
    fl_line_style(FL_SOLID, std::max(2, w() / 10));
    int inset = w() * 3 / 10;
    fl_line(x() + inset, y() + inset, x() + w() - inset, y() + h() - inset);
    fl_line(x() + w() - inset, y() + inset, x() + inset, y() + h() - inset);
    fl_line_style(0);
  }
};

class TextBlock : public Fl_Widget {
public:
  TextBlock(int x, int y, int w, int h, std::vector<TextLine> lines)
      : Fl_Widget(x, y, w, h), lines_(std::move(lines)) {}
  void draw() override {
    fl_font(FormFont(), FormFontSize({nullptr, -11}));
    fl_color(FL_FOREGROUND_COLOR);
    int baseline = y() + fl_height() - fl_descent();
    for (const TextLine& line : lines_) {
      for (const TextRun& run : line.runs) fl_draw(run.text.c_str(), x() + run.x, baseline);
      baseline += fl_height();
    }
  }

private:
  std::vector<TextLine> lines_;
};

// The window system's push button: only the left mouse button presses it,
// and only a release over it answers. (Fl_Button takes any button, and goes
// by the last drag it was told of; one quick move out of the box, which FLTK
// reports as leaving the window rather than as a drag, left it pressed.)
class BoxButton : public Fl_Button {
public:
  using Fl_Button::Fl_Button;
  int handle(int event) override {
    bool left = Fl::event_button() == FL_LEFT_MOUSE;
    if (event == FL_PUSH && !left) return 0;
    if (event == FL_RELEASE && !left) return 1;  // a left press may still hold it
    if (event == FL_RELEASE && !Fl::event_inside(this)) {
      value(0);
      return 1;
    }
    return Fl_Button::handle(event);
  }
};

void Answer(Fl_Widget*, void* result) {
  current->result = static_cast<int>(reinterpret_cast<intptr_t>(result));
  current->window->hide();
}

void ClosedByWindowSystem(Fl_Widget* window, void*) {
  // Escape and the close box mean Cancel.
  current->result = IDCANCEL;
  window->hide();
}

Fl_Button* AddButton(const char* label, int x, int y, int w, int h, int result) {
  auto* button = new BoxButton(x, y, w, h, label);
  button->labelfont(FormFont());
  button->labelsize(FormFontSize({nullptr, -11}));
  button->clear_visible_focus();
  button->callback(Answer, reinterpret_cast<void*>(static_cast<intptr_t>(result)));
  return button;
}

std::vector<Fl_Window*> EnabledForms() {
  std::vector<Fl_Window*> forms;
  for (const auto& form : Application->Forms()) {
    FormWindow& window = *form->native().window;
    if (window.shown() && window.inputEnabled) forms.push_back(&window);
  }
  return forms;
}

void SetInputEnabled(const std::vector<Fl_Window*>& windows, bool enabled) {
  for (Fl_Window* window : windows) static_cast<FormWindow*>(window)->inputEnabled = enabled;
}

Fl_Window* ActiveForm() {
  for (const auto& form : Application->Forms())
    if (IsActive(*form->native().window)) return form->native().window.get();
  return nullptr;
}

// A window manager puts the title in the title bar beside its buttons, in
// its own bold face, and cuts what does not fit: the box is made wide enough
// for the title in a bold sans of the size managers use (up to 12 px at 96
// DPI), beside a window-menu, minimise, maximise and close button of 24 px.
int WidthForTitle(const std::string& title) {
  fl_font(FL_HELVETICA_BOLD, Scale(12));
  int titleW = static_cast<int>(fl_width(title.c_str()) + 0.5);
  fl_font(FormFont(), FormFontSize({nullptr, -11}));
  return titleW + Scale(4 * 24 + 2 * 8);
}

}  // namespace

OpenBox* CurrentBox() { return current; }

int RunMessageBox(const BoxContent& content) {
  fl_font(FormFont(), FormFontSize({nullptr, -11}));
  const int margin = Scale(12), gap = Scale(6), buttonW = Scale(75), buttonH = Scale(23);
  const int iconSize = content.errorIcon ? Scale(32) : 0;
  std::vector<TextLine> lines = LayOutText(content.text, Scale(400), DesignTabStop());
  int textW = 0;
  for (const TextLine& line : lines) textW = std::max(textW, line.width);
  int textH = static_cast<int>(lines.size()) * fl_height();
  int buttonCount = content.cancelButton ? 2 : 1;
  int buttonsW = buttonCount * buttonW + (buttonCount - 1) * gap;
  int textX = margin + (iconSize ? iconSize + margin : 0);
  int width = std::max({textX + textW + margin, buttonsW + 2 * margin, WidthForTitle(content.title)});
  int bodyH = std::max(textH, iconSize);
  int height = margin + bodyH + margin + buttonH + margin;

  Fl_Window* owner = ActiveForm();
  if (!owner && Application->MainForm()) owner = Application->MainForm()->native().window.get();
  // Centred over the owner's frame; the box's frame is taken to be like it.
  ScreenFrame around = owner ? FrameOf(*owner) : ScreenFrame{0, 0, Fl::w(), Fl::h()};
  int frameW = width + around.leftEdge + around.rightEdge, frameH = height + around.topEdge + around.bottomEdge;
  int x = around.left + (around.width - frameW) / 2, y = around.top + (around.height - frameH) / 2;

  static unsigned boxes = 0;
  OpenBox box;
  box.content = content;
  box.serial = ++boxes;
  box.lines = lines;
  WindowRole role{WindowKind::Dialog, owner, true, false};
  auto window = std::make_unique<TopLevelWindow>(std::max(0, x), std::max(0, y), width, height, role);
  window->copy_label(content.title.c_str());
  window->box(FL_UP_BOX);  // its own edge, where no window manager frames it
  if (iconSize) new ErrorIcon(margin, margin, iconSize);
  box.text = new TextBlock(textX, margin + (bodyH - textH) / 2, textW, textH, std::move(lines));
  int buttonX = (width - buttonsW) / 2, buttonY = height - margin - buttonH;
  Fl_Button* ok = AddButton("OK", buttonX, buttonY, buttonW, buttonH, IDOK);
  ok->shortcut(FL_Enter);
  box.buttons.push_back(ok);
  if (content.cancelButton) {
    Fl_Button* cancel = AddButton("Annulla", buttonX + buttonW + gap, buttonY, buttonW, buttonH, IDCANCEL);
    box.buttons.push_back(cancel);
  }
  window->end();
  window->callback(ClosedByWindowSystem);
  window->set_modal();
  box.window = window.get();
  box.result = IDCANCEL;

  std::vector<Fl_Window*> disabled = EnabledForms();
  SetInputEnabled(disabled, false);
  OpenBox* outer = current;
  current = &box;
  window->show();
  Activate(*window);
  while (window->shown() && !Application->Terminated()) Fl::wait();
  window->hide();
  current = outer;
  SetInputEnabled(disabled, true);
  if (owner && owner->shown()) Activate(*owner);
  return box.result;
}

}  // namespace fltk_backend
