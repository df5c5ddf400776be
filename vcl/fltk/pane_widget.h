#pragma once

#include <FL/Enumerations.H>
#include <FL/Fl_Widget.H>

#include <string>
#include <string_view>
#include <vector>

#include "vcl/fltk/text_layout.h"

namespace fltk_backend {

// A static text with a sunken edge: the caption from the top left, wrapped
// where it wraps at 96 DPI, whatever the display's scale.
class PaneWidget : public Fl_Widget {
public:
  // The design width and font size are the 96-DPI ones the lines break by.
  PaneWidget(int x, int y, int w, int h, Fl_Font face, int size, int designWidth, int designSize);

  void SetText(std::string utf8);
  const std::string& Text() const { return text_; }

  std::vector<TextLine> Layout() const;
  std::vector<TextLine> LayoutOf(std::string_view utf8) const;
  int LineHeight() const;
  // The sunken edge's width, inside which the text lies.
  int Edge() const { return edge_; }

  void draw() override;
  int handle(int event) override;

private:
  std::string text_;
  Fl_Font face_;
  int size_;
  int designWidth_, designSize_;
  int edge_;
};

}  // namespace fltk_backend
