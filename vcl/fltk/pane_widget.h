#pragma once

#include <FL/Enumerations.H>
#include <FL/Fl_Widget.H>

#include <string>
#include <string_view>
#include <vector>

#include "vcl/fltk/text_layout.h"

namespace fltk_backend {

// A static text with a sunken edge: the caption from the top left, wrapped.
class PaneWidget : public Fl_Widget {
public:
  static constexpr int kEdge = 1;

  PaneWidget(int x, int y, int w, int h, Fl_Font face, int size);

  void SetText(std::string utf8);
  const std::string& Text() const { return text_; }

  std::vector<TextLine> Layout() const;
  std::vector<TextLine> LayoutOf(std::string_view utf8) const;
  int LineHeight() const;

  void draw() override;
  int handle(int event) override;

private:
  std::string text_;
  Fl_Font face_;
  int size_;
};

}  // namespace fltk_backend
