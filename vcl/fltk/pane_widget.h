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
  PaneWidget(Fl_Font face, int designWidth, int designSize);

  // Where it stands and the face's size on the screen, at the DPI in force.
  void Place(int x, int y, int w, int h, int size);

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
  void DrawEdge();

  std::string text_;
  Fl_Font face_;
  int size_ = 0;
  int designWidth_, designSize_;
  int edge_ = 1;
};

}  // namespace fltk_backend
