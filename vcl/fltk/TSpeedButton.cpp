/*
 * Draws and runs a push button on an FLTK widget. SpeedButtonWidget follows the mouse, paints
 * itself and reports a completed click through the TSpeedButton it refers to. The constructor adds
 * the widget to the form's window and ends in Rescale, which sets bounds and text size and then
 * calls Recolour to load the glyph. A later change of scale or colours takes the same route, so a
 * glyph is loaded in one place only. The native part owns the glyph, while the widget merely
 * points to it.
 */
#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "vcl/common/text_encoding.h"
#include "vcl/fltk/desktop_colours.h"
#include "vcl/fltk/native.h"

using namespace fltk_backend;

namespace {

// A raised push button, drawn as the window system draws one, that looks
// pressed while the left button is held over it.
class SpeedButtonWidget : public Fl_Widget {
public:
  // Placed and given its glyph by Rescale.
  SpeedButtonWidget(TSpeedButton& button, int numGlyphs)
      : Fl_Widget(0, 0, 0, 0), button_(button), numGlyphs_(numGlyphs) {
    clear_visible_focus();
  }

  int handle(int event) override {
    switch (event) {
      case FL_ENTER:
      case FL_LEAVE:
        return 1;
      case FL_PUSH:
        if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
        held_ = true;
        SetDown(true);
        // Taking the push makes FLTK send the following drags and the release here, even when the
        // pointer has left the button.
        return 1;
      case FL_DRAG:
        // Dragging off the button raises it and dragging back presses it again; held_ stays set
        // throughout, so the click can still happen.
        if (held_) SetDown(Fl::event_inside(this));
        return 1;
      case FL_RELEASE: {
        // Another button's release while the left one is held changes nothing: the press goes on.
        if (!held_ || Fl::event_button() != FL_LEFT_MOUSE) return 1;
        held_ = false;
        bool inside = Fl::event_inside(this);
        SetDown(false);
        // Click comes last, with held_ and down_ already cleared, because a handler may open a
        // modal box and the button must not stay pressed behind it.
        if (inside) button_.Click();
        return 1;
      }
      default:
        return 0;
    }
  }

  void draw() override {
    DrawButtonFace(x(), y(), w(), h(), down_);
    int shift = down_ ? LineWidth() : 0;
    // The pixmap holds numGlyphs_ pictures side by side and only the leftmost is drawn: 32 pixels
    // with 2 glyphs give a width of 16.
    int glyphWidth = glyph_ ? glyph_->w() / numGlyphs_ : 0;
    int glyphHeight = glyph_ ? glyph_->h() : 0;
    const char* caption = label() ? label() : "";
    fl_font(labelfont(), labelsize());
    int captionWidth = *caption ? static_cast<int>(fl_width(caption) + 0.5) : 0;
    int spacing = (glyphWidth && captionWidth) ? Scale(4) : 0;
    // Glyph, gap and caption are centred as one block: in a width of 100, 16 + 4 + 40 leaves 40,
    // so the block starts 20 pixels in, plus the shift when pressed.
    int left = x() + (w() - glyphWidth - spacing - captionWidth) / 2 + shift;
    if (glyph_) glyph_->draw(left, y() + (h() - glyphHeight) / 2 + shift, glyphWidth, glyphHeight, 0, 0);
    if (captionWidth) {
      fl_color(FL_FOREGROUND_COLOR);
      int baseline = y() + (h() + fl_height()) / 2 - fl_descent() + shift;
      fl_draw(caption, left + glyphWidth + spacing, baseline);
    }
  }

  void SetGlyph(Fl_Pixmap* glyph) { glyph_ = glyph; }

private:
  void SetDown(bool down) {
    if (down == down_) return;
    down_ = down;
    redraw();
  }

  TSpeedButton& button_;
  Fl_Pixmap* glyph_ = nullptr;
  int numGlyphs_;
  bool held_ = false;
  bool down_ = false;
};

}  // namespace

TSpeedButton::TSpeedButton(TForm& owner, const char* name, const TSpeedButtonSettings& settings)
    : TControl(owner, name, settings.bounds), hint_(settings.hint), caption_(settings.caption ? settings.caption : ""), native_(std::make_unique<Native>()) {
  native_->glyphName = settings.glyph ? settings.glyph : "";
  // A count of zero or less becomes 1, as draw divides the pixmap's width by it.
  auto* widget = new SpeedButtonWidget(*this, settings.numGlyphs > 0 ? settings.numGlyphs : 1);
  widget->copy_label(settings.caption);
  widget->labelfont(FormFont());
  if (owner.Settings().showHint && settings.hint && *settings.hint)
    widget->copy_tooltip(Utf8FromWindows1252(settings.hint).c_str());
  owner.native().window->add(widget);
  native_->widget = widget;
  Rescale(*this);
}

namespace fltk_backend {

namespace {

// `width` nested one-pixel edges: the bevel at the display's scale.
void Edge(int l, int t, int r, int b, int width, Fl_Color topLeft, Fl_Color bottomRight) {
  // The first line stops a pixel short at both ends, so the bottom-left and top-right corners take
  // the bottomRight colour.
  for (int i = 0; i < width; ++i, ++l, ++t, --r, --b) {
    fl_color(topLeft);
    fl_line(l, b - 1, l, t, r - 1, t);
    fl_color(bottomRight);
    fl_line(l, b, r, b, r, t);
  }
}

}  // namespace

// Right and bottom are inclusive, hence the -1: x 10 and w 20 end at 29. With a line width of 2
// the outer edge takes pixels 0 and 1 and the inner one 2 and 3.
void DrawButtonFace(int x, int y, int w, int h, bool down) {
  int l = x, t = y, r = x + w - 1, b = y + h - 1;
  fl_color(FL_BACKGROUND_COLOR);
  fl_rectf(x, y, w, h);
  const DesktopColours& colours = Colours();
  const Fl_Color highlight = FlColour(colours.buttons.highlight), darkShadow = FlColour(colours.darkShadow);
  const Fl_Color shadow = FlColour(colours.buttons.shadow);
  Fl_Color outerLight = down ? darkShadow : highlight;
  Fl_Color outerDark = down ? highlight : darkShadow;
  Fl_Color innerLight = down ? shadow : FL_BACKGROUND_COLOR;
  Fl_Color innerDark = down ? FL_BACKGROUND_COLOR : shadow;
  const int line = LineWidth();
  Edge(l, t, r, b, line, outerLight, outerDark);
  Edge(l + line, t + line, r - line, b - line, line, innerLight, innerDark);
}

// Works from the design bounds, not the present ones, so rounding does not add up over repeated
// rescales.
void Rescale(TSpeedButton& button) {
  TSpeedButton::Native& native = button.native();
  auto& widget = static_cast<SpeedButtonWidget&>(*native.widget);
  const TBounds& b = button.DesignBounds();
  widget.resize(Scale(b.left), Scale(b.top), Scale(b.width), Scale(b.height));
  widget.labelsize(FormFontSize(button.Owner().Settings().font));
  Recolour(button);
}

void Recolour(TSpeedButton& button) {
  TSpeedButton::Native& native = button.native();
  auto& widget = static_cast<SpeedButtonWidget&>(*native.widget);
  // The art for the new scale or colours before the old is let go.
  std::unique_ptr<Fl_Pixmap> glyph = native.glyphName.empty() ? nullptr : LoadScaledPixmap(native.glyphName);
  // The widget gets the new pointer before the assignment below destroys the old pixmap, so it
  // never points to a freed one. With no glyph name both become null and draw shows the caption
  // alone.
  widget.SetGlyph(glyph.get());
  native.glyph = std::move(glyph);
  widget.redraw();
}

}  // namespace fltk_backend

// An FLTK group deletes the children it still has, so the widget leaves its parent before it is
// deleted here.
TSpeedButton::~TSpeedButton() {
  Fl_Widget* widget = native_->widget;
  if (widget->parent()) widget->parent()->remove(widget);
  delete widget;
}
