// The floor: the main window at start in plain Xlib with the server's core
// font, drawn straight onto the window at each Expose.

#include <X11/Xlib.h>

#include <cstring>

#include "x11_drawing.h"

using namespace bench;

namespace {

void Draw(Display* display, Window window, GC gc, XFontStruct* font) {
  auto measure = [font](const std::string& s) { return XTextWidth(font, s.c_str(), static_cast<int>(s.size())); };
  const int lineHeight = font->ascent + font->descent;
  for (int i = 0; i < 2; ++i) {
    const Box& pane = kPanes[i];
    DrawEdge(display, window, gc, pane, true);
    // DrawEdge leaves the GC foreground at the face grey after a sunken edge, which is also the
    // window background, so without this reset the text would not show.
    XSetForeground(display, gc, 0);
    int baseline = pane.top + 2 + font->ascent;
    // If each character were 6 pixels wide, the 237 available pixels would hold 39. The second
    // text then breaks before "sopra", since 40 characters need 240.
    for (const std::string& line : Wrap(kTexts[i], pane.width - 4, measure)) {
      XDrawString(display, window, gc, pane.left + 2, baseline, line.c_str(), static_cast<int>(line.size()));
      baseline += lineHeight;
    }
  }
  for (int i = 0; i < 5; ++i) {
    const Box& button = kButtons[i];
    DrawEdge(display, window, gc, button, false);
    const char* caption = kButtonCaptions[i];
    int length = static_cast<int>(std::strlen(caption));
    // A 12-pixel caption on the third button starts at 96 + (23 - 12) / 2 = 101, the odd pixel
    // going to the right.
    int x = button.left + (button.width - XTextWidth(font, caption, length)) / 2;
    int y = button.top + (button.height + font->ascent - font->descent) / 2;
    // A raised edge ends with the foreground at mid grey, so black is set again for each caption.
    XSetForeground(display, gc, 0);
    XDrawString(display, window, gc, x, y, caption, length);
  }
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  Window window = CreateMainWindow(display);
  XFontStruct* font = XLoadQueryFont(display, "fixed");
  if (!font) return 1;
  GC gc = XCreateGC(display, window, 0, nullptr);
  // XDrawString uses the font held in the GC, while Draw measures with the XFontStruct. Both must
  // name the same font or wrapping and centring drift.
  XSetFont(display, gc, font->fid);
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose && event.xexpose.count == 0) Draw(display, window, gc, font);
  }
}
