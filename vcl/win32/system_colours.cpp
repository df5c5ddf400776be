// Following the user's colours: the system's colours, or high contrast,
// changed while the program runs.

#include "vcl/win32/native.h"

namespace win32_backend {

namespace {

BOOL CALLBACK RedrawWhole(HWND window, LPARAM) {
  // The frame, the background and every child, painted as soon as the
  // thread has answered the change (once, also where the system repaints).
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}

}  // namespace

void FollowSystemColours() {
  ForgetHighContrast();
  for (const auto& form : Application->Forms()) {
    if (!form->native().window) continue;  // made later, in the colours of then
    for (const auto& control : form->Controls())
      if (auto* button = dynamic_cast<TSpeedButton*>(control.get())) Recolour(*button);
  }
  // The forms, shown or hidden, their hints' windows, and an open message box:
  // the windows of this thread.
  EnumThreadWindows(GetCurrentThreadId(), RedrawWhole, 0);
}

}  // namespace win32_backend
