#pragma once

// The program's own glyph art for the buttons of the first frame, decoded
// into client-side images, and the buttons' and thin panes' edges as the
// program draws them.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../resources/glyph_help.xpm"
#include "../resources/glyph_play.xpm"
#include "../resources/glyph_start.xpm"
#include "../resources/glyph_stop.xpm"
#include "window_content.h"

namespace bench {

// Each button's art: two glyphs side by side, the first the one shown.
inline const char* const* const kButtonGlyphs[5] = {glyph_play_xpm, glyph_play_xpm, glyph_start_xpm, glyph_stop_xpm,
                                                    glyph_help_xpm};

// The first glyph of an XPM of one character a pixel; the colour of its
// bottom-left pixel, the transparent one, shows the button face.
inline XImage* GlyphImage(Display* display, Visual* visual, const char* const* xpm) {
  int w = 0, h = 0, colours = 0, perPixel = 0;
  std::sscanf(xpm[0], "%d %d %d %d", &w, &h, &colours, &perPixel);
  unsigned long pixelOf[256] = {};
  for (int i = 1; i <= colours; ++i) {
    unsigned rgb = 0;
    std::sscanf(xpm[i] + 4, "#%6x", &rgb);
    pixelOf[static_cast<unsigned char>(xpm[i][0])] = rgb;
  }
  pixelOf[static_cast<unsigned char>(xpm[colours + h][0])] = (kFaceRed << 16) | (kFaceGreen << 8) | kFaceBlue;
  const int shown = w / 2;
  auto* data = static_cast<char*>(std::malloc(static_cast<std::size_t>(shown * h * 4)));
  XImage* image = XCreateImage(display, visual, static_cast<unsigned>(DefaultDepth(display, DefaultScreen(display))),
                               ZPixmap, 0, data, static_cast<unsigned>(shown), static_cast<unsigned>(h), 32, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < shown; ++x) XPutPixel(image, x, y, pixelOf[static_cast<unsigned char>(xpm[colours + 1 + y][x])]);
  return image;
}

// One-pixel lines from bottom-left up to top-right in one colour, the rest in
// the other.
inline void DrawBevel(Display* display, Window window, GC gc, int l, int t, int r, int b, unsigned long topLeft,
                      unsigned long bottomRight) {
  XSetForeground(display, gc, topLeft);
  XPoint upper[3] = {{static_cast<short>(l), static_cast<short>(b - 1)}, {static_cast<short>(l), static_cast<short>(t)},
                     {static_cast<short>(r - 1), static_cast<short>(t)}};
  XDrawLines(display, window, gc, upper, 3, CoordModeOrigin);
  XSetForeground(display, gc, bottomRight);
  XPoint lower[3] = {{static_cast<short>(l), static_cast<short>(b)}, {static_cast<short>(r), static_cast<short>(b)},
                     {static_cast<short>(r), static_cast<short>(t)}};
  XDrawLines(display, window, gc, lower, 3, CoordModeOrigin);
}

// A raised button's two rings, white and black outside, face and grey inside.
inline void DrawButtonFace(Display* display, Window window, GC gc, const Box& b) {
  const int l = b.left, t = b.top, r = b.left + b.width - 1, bottom = b.top + b.height - 1;
  DrawBevel(display, window, gc, l, t, r, bottom, 0xFFFFFF, 0x000000);
  DrawBevel(display, window, gc, l + 1, t + 1, r - 1, bottom - 1, (kFaceRed << 16) | (kFaceGreen << 8) | kFaceBlue,
            0x808080);
}

// The panes' thin sunken edge, in the shades the program draws it.
inline void DrawThinSunkenEdge(Display* display, Window window, GC gc, const Box& b) {
  DrawBevel(display, window, gc, b.left, b.top, b.left + b.width - 1, b.top + b.height - 1, 0x535353, 0xF5F5F5);
}

}  // namespace bench
