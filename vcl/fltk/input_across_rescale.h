#pragma once

namespace fltk_backend {

// A press the server sent before the windows took a new scale was aimed at
// what the screen showed then: its place in the window is carried over to the
// new layout, so that it reaches the button that was under the pointer.
// Called once the new layout's requests, drawing included, are sent.
void TookDpi(int dpiBefore, int dpiAfter);

}  // namespace fltk_backend
