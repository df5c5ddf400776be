// A plain FLTK 1.3 window: the stock widgets, the stock font, FLTK's own
// start-up; what a straightforward FLTK program pays.

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include "window_content.h"

using namespace bench;

int main(int argc, char** argv) {
  Fl::background(kFaceRed, kFaceGreen, kFaceBlue);
  Fl_Window window(kLeft, kTop, kClientWidth, kClientHeight, kCaption);
  for (int i = 0; i < 2; ++i) {
    const Box& b = kPanes[i];
    auto* pane = new Fl_Box(FL_THIN_DOWN_BOX, b.left, b.top, b.width, b.height, kTexts[i]);
    pane->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_WRAP);
    pane->labelsize(11);
  }
  for (int i = 0; i < 5; ++i) {
    const Box& b = kButtons[i];
    auto* button = new Fl_Button(b.left, b.top, b.width, b.height, kButtonCaptions[i]);
    button->labelsize(11);
  }
  window.end();
  window.size_range(kClientWidth, kClientHeight, kClientWidth, kClientHeight);
  window.show(argc, argv);
  return Fl::run();
}
