#pragma once

// What the two plain X11 baselines share: the window, the 3-D edges of the
// panes and buttons, and word wrapping.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <string_view>
#include <vector>

#include "window_content.h"

namespace bench {

inline unsigned long Rgb(unsigned r, unsigned g, unsigned b) { return (r << 16) | (g << 8) | b; }

// The main window as the window manager is told of it: place, fixed size, caption.
inline Window CreateMainWindow(Display* display) {
  int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = Rgb(kFaceRed, kFaceGreen, kFaceBlue);
  attributes.event_mask = ExposureMask | ButtonPressMask | StructureNotifyMask;
  Window window = XCreateWindow(display, RootWindow(display, screen), kLeft, kTop, kClientWidth,
                                kClientHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWBackPixel | CWEventMask, &attributes);
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = USPosition | PMinSize | PMaxSize;
  hints->x = kLeft;
  hints->y = kTop;
  hints->min_width = hints->max_width = kClientWidth;
  hints->min_height = hints->max_height = kClientHeight;
  XSetWMNormalHints(display, window, hints);
  XFree(hints);
  XStoreName(display, window, kCaption);
  return window;
}

// A 2-pixel edge: sunken for a pane, raised for a button.
inline void DrawEdge(Display* display, Window window, GC gc, const Box& b, bool sunken) {
  const unsigned long white = Rgb(0xFF, 0xFF, 0xFF), grey = Rgb(0x80, 0x80, 0x80), black = 0;
  const unsigned long face = Rgb(kFaceRed, kFaceGreen, kFaceBlue);
  int l = b.left, t = b.top, r = b.left + b.width - 1, bottom = b.top + b.height - 1;
  unsigned long outer[2] = {sunken ? grey : white, sunken ? white : black};
  unsigned long inner[2] = {sunken ? black : face, sunken ? face : grey};
  for (int ring = 0; ring < 2; ++ring) {
    const unsigned long* colours = ring == 0 ? outer : inner;
    int o = ring;
    XSetForeground(display, gc, colours[0]);
    XDrawLine(display, window, gc, l + o, bottom - o - 1, l + o, t + o);
    XDrawLine(display, window, gc, l + o, t + o, r - o - 1, t + o);
    XSetForeground(display, gc, colours[1]);
    XDrawLine(display, window, gc, l + o, bottom - o, r - o, bottom - o);
    XDrawLine(display, window, gc, r - o, bottom - o, r - o, t + o);
  }
}

// Breaks the text at spaces into lines no wider than the width.
template <class Measure>
std::vector<std::string> Wrap(std::string_view text, int width, Measure measure) {
  std::vector<std::string> lines(1);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string word(text.substr(i, end - i));
    std::string candidate = lines.back().empty() ? word : lines.back() + " " + word;
    if (!lines.back().empty() && measure(candidate) > width) {
      lines.push_back(word);
    } else {
      lines.back() = candidate;
    }
    i = end + 1;
  }
  return lines;
}

}  // namespace bench
