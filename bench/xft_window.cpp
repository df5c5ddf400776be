// For reference: the plain Xlib window with its texts in an anti-aliased
// outline font through Xft and fontconfig, the font our program uses.

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <cstring>

#include "x11_drawing.h"

using namespace bench;

namespace {

int Width(Display* display, XftFont* font, const std::string& s) {
  XGlyphInfo extents{};
  XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8*>(s.c_str()), static_cast<int>(s.size()),
                     &extents);
  // xOff is the pen advance, not the width of the inked box, so side bearings and spaces count.
  // Both the wrapping and the caption centring rely on that.
  return extents.xOff;
}

void Text(XftDraw* draw, XftColor* colour, XftFont* font, int x, int y, const std::string& s) {
  XftDrawStringUtf8(draw, colour, font, x, y, reinterpret_cast<const FcChar8*>(s.c_str()),
                    static_cast<int>(s.size()));
}

// Repaints everything from the constant tables and keeps no state between calls. Edges take their
// colour from the GC, while text takes it from the XftColor, so DrawEdge changing the GC
// foreground does not affect the text.
void Draw(Display* display, Window window, GC gc, XftDraw* draw, XftColor* black, XftFont* font) {
  auto measure = [&](const std::string& s) { return Width(display, font, s); };
  const int lineHeight = font->ascent + font->descent;
  for (int i = 0; i < 2; ++i) {
    const Box& pane = kPanes[i];
    DrawEdge(display, window, gc, pane, true);
    // Xft places text by its baseline: the 2 skips the sunken edge, and the ascent brings the top
    // of the line just below it.
    int baseline = pane.top + 2 + font->ascent;
    // Losing 2 pixels to the edge on each side leaves 241 - 4 = 237 for text. A single word wider
    // than that still gets its own unbroken line.
    for (const std::string& line : Wrap(kTexts[i], pane.width - 4, measure)) {
      Text(draw, black, font, pane.left + 2, baseline, line);
      baseline += lineHeight;
    }
  }
  for (int i = 0; i < 5; ++i) {
    const Box& button = kButtons[i];
    DrawEdge(display, window, gc, button, false);
    std::string caption = kButtonCaptions[i];
    int x = button.left + (button.width - Width(display, font, caption)) / 2;
    // Centres the ascent-plus-descent box, then moves down to its baseline. With ascent 10 and
    // descent 3, a button at top 40 gives 40 + (22 + 10 - 3) / 2 = 54.
    int y = button.top + (button.height + font->ascent - font->descent) / 2;
    Text(draw, black, font, x, y, caption);
  }
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  int screen = DefaultScreen(display);
  Window window = CreateMainWindow(display);
  XftFont* font = XftFontOpenName(display, screen, "Liberation Sans:pixelsize=11");
  if (!font) return 1;
  XftDraw* draw = XftDrawCreate(display, window, DefaultVisual(display, screen), DefaultColormap(display, screen));
  // Channels are 16 bits wide, and alpha must be 0xFFFF here: zero alpha would make the text
  // invisible.
  XRenderColor opaqueBlack{0, 0, 0, 0xFFFF};
  XftColor black{};
  XftColorAllocValue(display, DefaultVisual(display, screen), DefaultColormap(display, screen), &opaqueBlack,
                     &black);
  GC gc = XCreateGC(display, window, 0, nullptr);
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    // The server sends one Expose per uncovered rectangle, with count telling how many follow.
    // Waiting for zero gives one full repaint per batch.
    if (event.type == Expose && event.xexpose.count == 0) Draw(display, window, gc, draw, &black, font);
  }
}
