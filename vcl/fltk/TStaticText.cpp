#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "vcl/common/text_encoding.h"
#include "vcl/fltk/atspi/atspi.h"
#include "vcl/fltk/desktop_colours.h"
#include "vcl/fltk/native.h"
#include "vcl/fltk/pane_widget.h"

using namespace fltk_backend;

namespace fltk_backend {

PaneWidget::PaneWidget(Fl_Font face, int designWidth, int designSize)
    : Fl_Widget(0, 0, 0, 0), face_(face), designWidth_(designWidth), designSize_(designSize) {
  box(FL_THIN_DOWN_BOX);
  color(FL_BACKGROUND_COLOR);
  clear_visible_focus();
}

void PaneWidget::Place(int x, int y, int w, int h, int size) {
  resize(x, y, w, h);
  size_ = size;
  edge_ = LineWidth();
  redraw();
}

void PaneWidget::SetText(std::string utf8) {
  if (utf8 == text_) return;
  text_ = std::move(utf8);
  redraw();
}

std::vector<TextLine> PaneWidget::Layout() const { return LayoutOf(text_); }

std::vector<TextLine> PaneWidget::LayoutOf(std::string_view utf8) const {
  // The lines break as they do at 96 DPI, by the face's widths at the design
  // size in the design width: a face's widths are not in proportion across
  // sizes (hinting), and the scaled size is rounded down, so measured at the
  // screen's size in the scaled width a line may hold another word (at
  // 100 DPI the size stays the design's while the pane grows by 4 %).
  //
  // Liberation Sans sets some of the design's texts wider than the design's
  // bitmap face, so that a TAB could land right against the text before it
  // (the About window's "Punti translucidi:" ends a pixel before its stop):
  // the stops move a pixel or so further apart, so that the columns stay
  // columns, and every TAB keeps a clearance from the text before it.
  fl_font(face_, designSize_);
  const int designWidth = designWidth_ - 2;
  const TabStops tabs = FittedTabStopsFor(utf8, designWidth, {8 * 5, TabClearance(fl_height())});
  std::vector<TextLine> lines = LayOutText(utf8, designWidth, tabs);
  fl_font(face_, size_);
  const int area = w() - 2 * edge_;
  const int clearance = TabClearance(fl_height());
  for (TextLine& line : lines) {
    line.width = 0;
    for (TextRun& run : line.runs) run.x = Scale(run.x);
    for (std::size_t i = 0; i < line.runs.size(); ++i) {
      TextRun& run = line.runs[i];
      // At the screen's size the face may be a few pixels wider than in
      // proportion: a run that would come closer than the clearance to the
      // next tab stop, or reach the pane's edge, gives the pixels back from
      // its spaces, a fraction of a pixel each.
      const int limit = (i + 1 < line.runs.size() ? line.runs[i + 1].x - clearance : area) - run.x;
      const int natural = static_cast<int>(fl_width(run.text.c_str()) + 0.5);
      const bool spaced = run.text.find(' ') != std::string::npos;
      run.squeeze = natural > limit && spaced ? natural - limit : 0;
      run.width = natural - run.squeeze;
      line.width = run.x + run.width;
    }
  }
  return lines;
}

namespace {

// A run whose spaces give up `squeeze` pixels between them, word by word.
void DrawSqueezed(const TextRun& run, int x, int baseline) {
  std::size_t start = 0;
  while (start <= run.text.size()) {
    std::size_t end = std::min(run.text.find(' ', start), run.text.size());
    const int offset = static_cast<int>(fl_width(run.text.c_str(), static_cast<int>(start)) + 0.5);
    fl_draw(run.text.c_str() + start, static_cast<int>(end - start), x + offset - SqueezedBefore(run, start), baseline);
    start = end + 1;
  }
}

}  // namespace

int PaneWidget::LineHeight() const {
  fl_font(face_, size_);
  return fl_height();
}

void PaneWidget::DrawEdge() {
  if (Colours().classic) {
    draw_box();
    for (int i = 1; i < edge_; ++i) draw_box(FL_THIN_DOWN_FRAME, x() + i, y() + i, w() - 2 * i, h() - 2 * i, color());
    return;
  }
  // A sunken edge in the desktop's colours: the shadow above and left, the
  // highlight below and right (with high contrast both the text's colour).
  fl_color(FL_BACKGROUND_COLOR);
  fl_rectf(x(), y(), w(), h());
  const DesktopColours& colours = Colours();
  for (int i = 0; i < edge_; ++i) {
    const int l = x() + i, t = y() + i, r = x() + w() - 1 - i, b = y() + h() - 1 - i;
    fl_color(FlColour(colours.buttons.shadow));
    fl_line(l, b - 1, l, t, r - 1, t);
    fl_color(FlColour(colours.buttons.highlight));
    fl_line(l, b, r, b, r, t);
  }
}

void PaneWidget::draw() {
  DrawEdge();
  fl_push_clip(x() + edge_, y() + edge_, w() - 2 * edge_, h() - 2 * edge_);
  fl_color(FL_FOREGROUND_COLOR);
  std::vector<TextLine> lines = Layout();
  int baseline = y() + edge_ + fl_height() - fl_descent();
  for (const TextLine& line : lines) {
    for (const TextRun& run : line.runs) {
      if (run.squeeze)
        DrawSqueezed(run, x() + edge_ + run.x, baseline);
      else
        fl_draw(run.text.c_str(), x() + edge_ + run.x, baseline);
    }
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
  const TFormSettings& form = owner.Settings();
  const bool fullWidth = settings.align == TAlign::alTop;
  native_->fullWidth = fullWidth;
  auto* pane = new PaneWidget(FormFont(), fullWidth ? form.clientWidth : settings.bounds.width,
                              DesignFontSize(form.font));
  owner.native().window->add(pane);
  native_->widget = pane;
  Rescale(*this);
  SetCaption(settings.caption);
}

namespace fltk_backend {

void Rescale(TStaticText& text) {
  auto& pane = static_cast<PaneWidget&>(*text.native().widget);
  const TBounds& b = text.DesignBounds();
  const TFormSettings& form = text.Owner().Settings();
  pane.Place(Scale(b.left), Scale(b.top), text.native().fullWidth ? Scale(form.clientWidth) : Scale(b.width),
             Scale(b.height), FormFontSize(form.font));
}

}  // namespace fltk_backend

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
