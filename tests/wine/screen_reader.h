#pragma once

// A screen reader's side of the program, in another process: what it asks
// through Microsoft Active Accessibility, and the WinEvents it listens for.
#include <windows.h>
#include <oleacc.h>
#undef MessageBox

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vcl/testing.h"

namespace screen_reader {

inline const VARIANT kSelf = [] {
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}();

struct Answer {
  long role = -1;
  std::wstring name;
  std::wstring description;
  std::wstring defaultAction;
};

// COM for the calling thread, as a reader has it.
class Reader {
public:
  Reader() { CoInitialize(nullptr); }
  ~Reader() { CoUninitialize(); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The window's object (OBJID_CLIENT unless told), or nullptr; the caller releases it.
  static IAccessible* ObjectOf(HWND window, LONG object = OBJID_CLIENT);
  static Answer Ask(HWND window, LONG object = OBJID_CLIENT);
  static bool DoDefaultAction(HWND window);
  // A text property of the object itself; empty unless it answers S_OK.
  static std::wstring Text(IAccessible* accessible, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*));
};

// Windows-1252 as the program's texts are, to UTF-16; UTF-16 to printable ASCII.
std::wstring Wide(const char* windows1252);
std::string Narrow(const std::wstring& text);

// The program's main window once it shows, or nullptr.
HWND ShownMainWindow(vcl::testing::ProgramProcess& program);

// The form's controls in the order the form made them.
std::vector<HWND> ControlsOf(HWND form);
// The windows of the children of a window's client object, in the order a
// reader walks them (AccessibleChildren), as each says through IOleWindow
// (what WindowFromAccessibleObject asks).
std::vector<HWND> ChildWindowsAsRead(HWND window);
HWND WaitForTopLevel(const wchar_t* className, const wchar_t* title);
std::wstring TextOf(HWND window);

// One WinEvent as a reader's hook received it, with the name and the
// description that the object it names gave at that moment
// (AccessibleObjectFromEvent, get_accName, get_accDescription).
struct WinEvent {
  DWORD event = 0;
  HWND window = nullptr;
  LONG object = 0, child = 0;
  std::wstring name, description;
  std::string ToString() const;
};

// Every WinEvent that one process raises, as a reader's out-of-context hook
// (SetWinEventHook, WINEVENT_OUTOFCONTEXT) receives them, on a thread of its own
// that pumps the messages delivering them. Location changes are left out:
// a reader follows them only for the caret and the focus.
class WinEventRecorder {
public:
  explicit WinEventRecorder(DWORD process);
  ~WinEventRecorder();
  WinEventRecorder(const WinEventRecorder&) = delete;
  WinEventRecorder& operator=(const WinEventRecorder&) = delete;

  std::vector<WinEvent> Events() const;
  void Clear();

private:
  static void CALLBACK Hook(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD);
  void Run(DWORD process);

  mutable std::mutex mutex_;
  std::vector<WinEvent> events_;
  std::size_t clears_ = 0;
  DWORD threadId_ = 0;
  std::thread thread_;
};

}  // namespace screen_reader
