// A cursor made from an image, as FLTK makes one: the program loads
// libXcursor for it at its first use (it is not linked), and the server
// takes the cursor.
// gtest before Xlib, whose None is a macro.
#include <gtest/gtest.h>

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>

namespace {

int errors = 0;
int CountError(Display*, XErrorEvent*) { return ++errors, 0; }

TEST(CursorImage, IsMadeThroughTheLibraryLoadedAtItsFirstUse) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_TRUE(display);
  XSetErrorHandler(CountError);
  XcursorImage* image = XcursorImageCreate(16, 16);
  ASSERT_TRUE(image) << "libXcursor was not loaded";
  for (int i = 0; i < 16 * 16; ++i) image->pixels[i] = 0xFF000000u | static_cast<unsigned>(i);
  image->xhot = image->yhot = 8;
  const Cursor cursor = XcursorImageLoadCursor(display, image);
  XcursorImageDestroy(image);
  EXPECT_NE(cursor, 0u);
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 20, 20, 0, 0, 0);
  XDefineCursor(display, window, cursor);
  XSync(display, False);
  EXPECT_EQ(errors, 0);
  XFreeCursor(display, cursor);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

}  // namespace
