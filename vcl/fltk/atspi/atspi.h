#pragma once

// The forms on the desktop's accessibility bus (AT-SPI 2), for screen readers.

namespace fltk_backend {

// Called once the first frame is on the screen: looks for an accessibility bus and,
// if there is one, exports the forms there from a connection made off the
// main thread. With no bus it costs a look at the environment and one X request.
void StartAccessibility();

// Something a screen reader presents has changed: a pane's text, a window
// shown, hidden or activated. Events follow from the main loop.
void AccessibilityChanged();

}  // namespace fltk_backend
