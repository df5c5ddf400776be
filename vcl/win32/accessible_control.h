#pragma once

// What a screen reader learns about the controls the system does not know:
// Microsoft Active Accessibility's IAccessible, answered for one window.

#include "vcl/accessibility.h"
#include "vcl/win32/native.h"

namespace win32_backend {

// The facts a control gives about itself, read afresh at every question.
struct AccessibleFacts {
  long role = 0;               // ROLE_SYSTEM_...
  std::wstring name;           // what the reader says
  std::wstring defaultAction;  // empty: none
};

// The facts of the layer's description, in Active Accessibility's terms.
AccessibleFacts FactsOf(const TAccessibleDescription& description);

// The control's window answers these two messages of ours: the facts, into
// the AccessibleFacts that lParam points to (returning TRUE), and the default
// action, posted so that it runs as the mouse's click does, outside the
// reader's call. A reader that outlives the control gets "not connected".
inline constexpr UINT kAccessibleFactsMessage = WM_APP + 1;
inline constexpr UINT kDoDefaultActionMessage = WM_APP + 2;

// The answer to WM_GETOBJECT for the control's window, or 0 to leave it to
// the system. oleacc and oleaut32 are loaded at the first question, not at start.
LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam);

}  // namespace win32_backend
