#include "vcl/fltk/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>

#include "vcl/fltk/desktop_colours.h"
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
  ErrorIcon() : Fl_Widget(0, 0, 0, 0) {}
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
  TextBlock() : Fl_Widget(0, 0, 0, 0) {}
  void SetLines(std::vector<TextLine> lines) { lines_ = std::move(lines); }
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
  void draw() override {
    // FLTK's own bevel, from its grey ramp, in the classic colours; in any
    // other, the ramp's edges may vanish into the face (white on white).
    if (Colours().classic) return Fl_Button::draw();
    DrawButtonFace(x(), y(), w(), h(), value());
    draw_label();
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

Fl_Button* AddButton(const char* label, int result) {
  auto* button = new BoxButton(0, 0, 0, 0, label);
  button->labelfont(FormFont());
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

// Where everything in the box stands at the DPI in force.
struct BoxGeometry {
  int width = 0, height = 0;
  int margin = 0, iconSize = 0;
  std::vector<TextLine> lines;
  int textX = 0, textY = 0, textW = 0, textH = 0;
  int buttonX = 0, buttonY = 0, buttonW = 0, buttonH = 0, gap = 0;
};

BoxGeometry Measure(const BoxContent& content) {
  BoxGeometry g;
  fl_font(FormFont(), FormFontSize({nullptr, -11}));
  g.margin = Scale(12), g.gap = Scale(6), g.buttonW = Scale(75), g.buttonH = Scale(23);
  g.iconSize = content.errorIcon ? Scale(32) : 0;
  g.lines = LayOutText(content.text, Scale(400), {DesignTabStop()});
  for (const TextLine& line : g.lines) g.textW = std::max(g.textW, line.width);
  g.textH = static_cast<int>(g.lines.size()) * fl_height();
  int buttonCount = content.cancelButton ? 2 : 1;
  int buttonsW = buttonCount * g.buttonW + (buttonCount - 1) * g.gap;
  g.textX = g.margin + (g.iconSize ? g.iconSize + g.margin : 0);
  g.width = std::max({g.textX + g.textW + g.margin, buttonsW + 2 * g.margin, WidthForTitle(content.title)});
  int bodyH = std::max(g.textH, g.iconSize);
  g.textY = g.margin + (bodyH - g.textH) / 2;
  g.height = g.margin + bodyH + g.margin + g.buttonH + g.margin;
  g.buttonX = (g.width - buttonsW) / 2;
  g.buttonY = g.height - g.margin - g.buttonH;
  return g;
}

void Place(OpenBox& box, BoxGeometry g) {
  if (box.icon) box.icon->resize(g.margin, g.margin, g.iconSize, g.iconSize);
  box.text->resize(g.textX, g.textY, g.textW, g.textH);
  static_cast<TextBlock*>(box.text)->SetLines(g.lines);
  box.lines = std::move(g.lines);
  for (std::size_t i = 0; i < box.buttons.size(); ++i) {
    box.buttons[i]->resize(g.buttonX + static_cast<int>(i) * (g.buttonW + g.gap), g.buttonY, g.buttonW, g.buttonH);
    box.buttons[i]->labelsize(FormFontSize({nullptr, -11}));
  }
  box.window->redraw();
}

}  // namespace

OpenBox* CurrentBox() { return current; }

void RescaleOpenBox() {
  for (OpenBox* box = current; box; box = box->outer) {
    BoxGeometry geometry = Measure(box->content);
    box->window->SetClientSize(geometry.width, geometry.height);
    Place(*box, std::move(geometry));
  }
}

int RunMessageBox(const BoxContent& content) {
  BoxGeometry geometry = Measure(content);
  const int width = geometry.width, height = geometry.height;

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
  WindowRole role{WindowKind::Dialog, owner, true, false};
  auto window = std::make_unique<TopLevelWindow>(std::max(0, x), std::max(0, y), width, height, role);
  window->copy_label(content.title.c_str());
  window->box(FL_UP_BOX);  // its own edge, where no window manager frames it
  if (content.errorIcon) box.icon = new ErrorIcon();
  box.text = new TextBlock();
  Fl_Button* ok = AddButton("OK", IDOK);
  ok->shortcut(FL_Enter);
  box.buttons.push_back(ok);
  if (content.cancelButton) box.buttons.push_back(AddButton("Annulla", IDCANCEL));
  window->end();
  window->callback(ClosedByWindowSystem);
  window->set_modal();
  box.window = window.get();
  box.result = IDCANCEL;
  Place(box, std::move(geometry));

  std::vector<Fl_Window*> disabled = EnabledForms();
  SetInputEnabled(disabled, false);
  box.outer = current;
  current = &box;
  window->show();
  Activate(*window);
  while (window->shown() && !Application->Terminated()) Fl::wait();
  window->hide();
  current = box.outer;
  SetInputEnabled(disabled, true);
  if (owner && owner->shown()) Activate(*owner);
  return box.result;
}

}  // namespace fltk_backend
