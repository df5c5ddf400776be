#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "vcl/common/text_encoding.h"
#include "vcl/fltk/native.h"
#include "vcl/fltk/pane_widget.h"

using namespace fltk_backend;

namespace fltk_backend {

PaneWidget::PaneWidget(int x, int y, int w, int h, Fl_Font face, int size)
    : Fl_Widget(x, y, w, h), face_(face), size_(size) {
  box(FL_THIN_DOWN_BOX);
  color(FL_BACKGROUND_COLOR);
  clear_visible_focus();
}

void PaneWidget::SetText(std::string utf8) {
  if (utf8 == text_) return;
  text_ = std::move(utf8);
  redraw();
}

std::vector<TextLine> PaneWidget::Layout() const { return LayoutOf(text_); }

std::vector<TextLine> PaneWidget::LayoutOf(std::string_view utf8) const {
  fl_font(face_, size_);
  return LayOutText(utf8, w() - 2 * kEdge, DesignTabStop());
}

int PaneWidget::LineHeight() const {
  fl_font(face_, size_);
  return fl_height();
}

void PaneWidget::draw() {
  draw_box();
  fl_push_clip(x() + kEdge, y() + kEdge, w() - 2 * kEdge, h() - 2 * kEdge);
  fl_color(FL_FOREGROUND_COLOR);
  std::vector<TextLine> lines = Layout();
  int baseline = y() + kEdge + fl_height() - fl_descent();
  for (const TextLine& line : lines) {
    for (const TextRun& run : line.runs) fl_draw(run.text.c_str(), x() + kEdge + run.x, baseline);
    baseline += fl_height();
  }
  fl_pop_clip();
}

int PaneWidget::handle(int event) {
  // A label: it takes neither the focus nor the mouse.
  (void)event;
  return 0;
}

}  // namespace fltk_backend

TStaticText::TStaticText(TForm& owner, const char* name, const TStaticTextSettings& settings)
    : TControl(owner, name, settings.bounds), native_(std::make_unique<Native>()) {
  FormWindow& window = *owner.native().window;
  TBounds b = settings.bounds;
  int width = settings.align == TAlign::alTop ? window.w() : Scale(b.width);
  auto* pane = new PaneWidget(Scale(b.left), Scale(b.top), width, Scale(b.height), FormFont(),
                              FormFontSize(owner.Settings().font));
  window.add(pane);
  native_->widget = pane;
  SetCaption(settings.caption);
}

TStaticText::~TStaticText() {
  Fl_Widget* widget = native_->widget;
  if (widget->parent()) widget->parent()->remove(widget);
  delete widget;
}

void TStaticText::SetCaption(std::string_view text) {
  caption_.assign(text);
  static_cast<PaneWidget*>(native_->widget)->SetText(Utf8FromWindows1252(text));
}
