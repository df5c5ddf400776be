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
  std::wstring description;    // what it says after the name; empty: none
  std::wstring defaultAction;  // empty: none
};

// The facts of the layer's description, in Active Accessibility's terms.
AccessibleFacts FactsOf(const TAccessibleDescription& description);

// The control's window answers these two messages of ours: the facts, into
// the AccessibleFacts that lParam points to (returning TRUE), and the default
// action, posted so that it runs as the mouse's click does, outside the
// reader's call. A reader that outlives the control gets "not connected".
// Any process may send a window any message: each is acted on only when it
// is one that a reader's call of ours sent or posted.
inline constexpr UINT kAccessibleFactsMessage = WM_APP + 1;
inline constexpr UINT kDoDefaultActionMessage = WM_APP + 2;
// The answer to kAccessibleFactsMessage: TRUE once the facts are written.
// wParam numbers the question: one that its reader stopped waiting for is
// not answered into a later question at the same address.
LRESULT AnswerFacts(WPARAM number, LPARAM question, const TAccessibleDescription& description);
// Whether a kDoDefaultActionMessage is a reader's press of the window.
bool TakePress(HWND window);

// The answer to WM_GETOBJECT for the control's window, or 0 to leave it to
// the system. oleacc and oleaut32 are loaded at the first question, not at start.
LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam);
// The window is going: its object lets go of it (WM_DESTROY).
void ForgetAccessibleObject(HWND window);

// What a reader is told unasked. Each event costs a check and nothing more
// while no reader listens (NotifyWinEvent).
//
// A static text whose text changes while it shows: its name changed, and, as
// it is a polite live region, readers say the new text without being asked
// (as they do not for a name change alone, away from the focus).
void AnnounceTextChange(HWND text);
// A control whose description changed while it shows: a button whose label,
// the pane beside it, has a new text.
void AnnounceDescriptionChange(HWND control);
// Marks the window's object as a polite live region (Dynamic Annotation's
// LiveSetting, through COM), and takes the mark off before the window goes.
// Marked when a reader first asks for the object, so that nothing of COM
// loads for a user without one.
void MarkLiveRegion(HWND text);
void UnmarkLiveRegion(HWND text);
// A form that works as a dialog box has been shown or hidden: the system
// says so itself only of its own dialog boxes.
void AnnounceDialog(HWND form, bool shown);

}  // namespace win32_backend
