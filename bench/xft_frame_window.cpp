// The reference: the leanest plain Xlib window that shows what the program's
// first frame shows, and nothing else. Couplet 1's two texts in the program's
// font (Liberation Sans 11 px, opened as FLTK opens it), wrapped as the
// program wraps them, in two thin sunken panes; the five buttons' faces with
// their glyphs, the program's own art, and no captions.

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "window_art.h"
#include "x11_drawing.h"

using namespace bench;

namespace {

// As FLTK 1.3 opens a plain face: family, medium weight, roman, pixel size.
XftFont* OpenProgramFont(Display* display, int screen) {
  return XftFontOpen(display, screen, XFT_FAMILY, XftTypeString, "Liberation Sans", XFT_WEIGHT, XftTypeInteger,
                     FC_WEIGHT_MEDIUM, XFT_SLANT, XftTypeInteger, FC_SLANT_ROMAN, XFT_PIXEL_SIZE, XftTypeDouble,
                     11.0, nullptr);
}

// The width as the program rounds it.
int Width(Display* display, XftFont* font, const std::string& s) {
  XGlyphInfo extents{};
  XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8*>(s.c_str()), static_cast<int>(s.size()),
                     &extents);
  return extents.xOff;
}

struct Frame {
  Display* display;
  Window window;
  GC gc;
  XftDraw* draw;
  XftColor black;
  XftFont* font;
  XImage* glyphs[5];
};

void Draw(Frame& f) {
  auto measure = [&](const std::string& s) { return Width(f.display, f.font, s); };
  for (int i = 0; i < 2; ++i) {
    const Box& pane = kPanes[i];
    DrawThinSunkenEdge(f.display, f.window, f.gc, pane);
    int baseline = pane.top + 1 + f.font->ascent;
    for (const std::string& line : Wrap(kTexts[i], pane.width - 2, measure)) {
      XftDrawStringUtf8(f.draw, &f.black, f.font, pane.left + 1, baseline,
                        reinterpret_cast<const FcChar8*>(line.c_str()), static_cast<int>(line.size()));
      baseline += f.font->ascent + f.font->descent;
    }
  }
  for (int i = 0; i < 5; ++i) {
    const Box& button = kButtons[i];
    DrawButtonFace(f.display, f.window, f.gc, button);
    XImage* glyph = f.glyphs[i];
    XPutImage(f.display, f.window, f.gc, glyph, 0, 0, button.left + (button.width - glyph->width) / 2,
              button.top + (button.height - glyph->height) / 2, static_cast<unsigned>(glyph->width),
              static_cast<unsigned>(glyph->height));
  }
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  Window window = CreateMainWindow(display);
  Frame f{display, window, XCreateGC(display, window, 0, nullptr), nullptr, {}, OpenProgramFont(display, screen), {}};
  if (!f.font) return 1;
  f.draw = XftDrawCreate(display, window, visual, DefaultColormap(display, screen));
  // Opaque black on a TrueColor visual needs no colour allocated by the server.
  f.black.color = {0, 0, 0, 0xFFFF};
  f.black.pixel = 0;
  for (int i = 0; i < 5; ++i) f.glyphs[i] = GlyphImage(display, visual, kButtonGlyphs[i]);
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose && event.xexpose.count == 0) Draw(f);
  }
}
