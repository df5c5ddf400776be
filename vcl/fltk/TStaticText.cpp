#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "vcl/common/text_encoding.h"
#include "vcl/fltk/atspi.h"
#include "vcl/fltk/native.h"
#include "vcl/fltk/pane_widget.h"

using namespace fltk_backend;

namespace fltk_backend {

PaneWidget::PaneWidget(int x, int y, int w, int h, Fl_Font face, int size, int designWidth, int designSize)
    : Fl_Widget(x, y, w, h),
      face_(face),
      size_(size),
      designWidth_(designWidth),
      designSize_(designSize),
      edge_(LineWidth()) {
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
  if (size_ == designSize_) {
    fl_font(face_, size_);
    return LayOutText(utf8, w() - 2 * edge_, DesignTabStop());
  }
  // A face's widths are not in proportion across sizes (hinting), so the
  // lines break as they do at the design size, then are measured at this one.
  fl_font(face_, designSize_);
  std::vector<TextLine> lines = LayOutText(utf8, designWidth_ - 2, 8 * 5);
  fl_font(face_, size_);
  for (TextLine& line : lines) {
    line.width = 0;
    for (TextRun& run : line.runs) {
      run.x = Scale(run.x);
      line.width = run.x + static_cast<int>(fl_width(run.text.c_str()) + 0.5);
    }
  }
  return lines;
}

int PaneWidget::LineHeight() const {
  fl_font(face_, size_);
  return fl_height();
}

void PaneWidget::draw() {
  draw_box();
  for (int i = 1; i < edge_; ++i) draw_box(FL_THIN_DOWN_FRAME, x() + i, y() + i, w() - 2 * i, h() - 2 * i, color());
  fl_push_clip(x() + edge_, y() + edge_, w() - 2 * edge_, h() - 2 * edge_);
  fl_color(FL_FOREGROUND_COLOR);
  std::vector<TextLine> lines = Layout();
  int baseline = y() + edge_ + fl_height() - fl_descent();
  for (const TextLine& line : lines) {
    for (const TextRun& run : line.runs) fl_draw(run.text.c_str(), x() + edge_ + run.x, baseline);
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
  const bool fullWidth = settings.align == TAlign::alTop;
  const TFont& font = owner.Settings().font;
  auto* pane = new PaneWidget(Scale(b.left), Scale(b.top), fullWidth ? window.w() : Scale(b.width), Scale(b.height),
                              FormFont(), FormFontSize(font), fullWidth ? owner.Settings().clientWidth : b.width,
                              DesignFontSize(font));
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
  AccessibilityChanged();
}
