#pragma once

// What the X11 test driver's files share.

#include <X11/Xlib.h>

#include <string>

namespace vcl::testing {

// The test user's own connection to the X server, one per user thread.
Display* UserDisplay();

// Waits until the input sent so far has been handled: followed to the end
// where the program runs in this process with no window manager, else a pause.
void SettleInput();

// A window's title as the desktop shows it.
std::string WindowName(Display* display, Window window);

}  // namespace vcl::testing
