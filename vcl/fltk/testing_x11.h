#pragma once

// What the X11 test driver's files share.

#include <X11/Xlib.h>

#include <string>

namespace vcl::testing {

// The test user's own connection to the X server, one per user thread.
Display* UserDisplay();

// A window's title as the desktop shows it.
std::string WindowName(Display* display, Window window);

}  // namespace vcl::testing
