/*
 * Queries another program's windows through Microsoft Active Accessibility and records the
 * WinEvents that program raises. Queries start from Reader::ObjectOf, which yields a window's
 * accessible object or nullptr, and the thread making them needs a live Reader for COM.
 * WinEventRecorder runs a hook and a message loop on its own thread; the callback stores each
 * event first and fills in its name and description afterwards. The event list is shared with the
 * threads that call Events and Clear, so a mutex guards it.
 */
#include "tests/wine/screen_reader.h"

#include <algorithm>
#include <cstdio>
#include <future>

#include "vcl/testing.h"

namespace screen_reader {

IAccessible* Reader::ObjectOf(HWND window, LONG object) {
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(object), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&accessible))))
    return nullptr;
  return accessible;
}

Answer Reader::Ask(HWND window, LONG object) {
  Answer answer;
  IAccessible* accessible = ObjectOf(window, object);
  if (!accessible) return answer;
  VARIANT role{};
  // A role may also come back as a string; only the numeric form is taken, otherwise role keeps
  // its default of -1.
  if (accessible->get_accRole(kSelf, &role) == S_OK && role.vt == VT_I4) answer.role = role.lVal;
  answer.name = Text(accessible, &IAccessible::get_accName);
  answer.description = Text(accessible, &IAccessible::get_accDescription);
  answer.defaultAction = Text(accessible, &IAccessible::get_accDefaultAction);
  accessible->Release();
  return answer;
}

bool Reader::DoDefaultAction(HWND window) {
  IAccessible* accessible = ObjectOf(window);
  if (!accessible) return false;
  HRESULT result = accessible->accDoDefaultAction(kSelf);
  accessible->Release();
  return result == S_OK;
}

std::wstring Reader::Text(IAccessible* accessible, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
  BSTR text = nullptr;
  std::wstring value;
  if ((accessible->*get)(kSelf, &text) == S_OK && text) value = text;
  // The caller owns a returned BSTR, so it is freed whatever the result code was.
  if (text) SysFreeString(text);
  return value;
}

std::wstring Wide(const char* windows1252) {
  std::wstring text;
  // Going through unsigned char keeps high bytes positive: 0xE8 becomes U+00E8, where a signed
  // char would extend to 0xFFE8.
  for (const char* c = windows1252; *c; ++c) text += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  return text;
}

std::string Narrow(const std::wstring& text) {
  std::string ascii;
  // A line feed becomes a visible backslash and n, so one text stays on one output line. Each
  // UTF-16 unit from 0x80 up becomes one question mark: "Più" gives "Pi?".
  for (wchar_t c : text) ascii += c == L'\n' ? std::string("\\n") : c < 0x80 ? std::string(1, static_cast<char>(c)) : "?";
  return ascii;
}

HWND ShownMainWindow(vcl::testing::ProgramProcess& program) {
  if (!program.WaitForWindow("Quirandel By Pomeletto")) return nullptr;
  return FindWindowW(nullptr, L"Quirandel By Pomeletto");
}

std::vector<HWND> ControlsOf(HWND form) {
  std::vector<HWND> controls;
  EnumChildWindows(
      form,
      [](HWND child, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&controls));
  // EnumChildWindows also visits deeper descendants; only direct children of the form stay.
  std::erase_if(controls, [form](HWND c) { return GetParent(c) != form; });
  std::sort(controls.begin(), controls.end(), [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
  return controls;
}

std::vector<HWND> ChildWindowsAsRead(HWND window) {
  std::vector<HWND> windows;
  IAccessible* client = Reader::ObjectOf(window);
  if (!client) return windows;
  VARIANT children[16];
  LONG count = 0;
  // Fewer than 16 children gives S_FALSE, which still counts as success; count says how many
  // entries were filled. Children past the sixteenth are not read.
  if (SUCCEEDED(AccessibleChildren(client, 0, 16, children, &count))) {
    for (LONG i = 0; i < count; ++i) {
      HWND child = nullptr;
      IAccessible* object = nullptr;
      // A child window's window object (under Wine, handed across processes,
      // it answers IOleWindow but not IAccessible's questions).
      if (children[i].vt == VT_DISPATCH && children[i].pdispVal &&
          SUCCEEDED(children[i].pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&object)))) {
        WindowFromAccessibleObject(object, &child);
        object->Release();
      }
      // A child that gives no window still adds a nullptr, so positions in the result match the
      // reader's walk.
      windows.push_back(child);
      VariantClear(&children[i]);
    }
  }
  client->Release();
  return windows;
}

HWND WaitForTopLevel(const wchar_t* className, const wchar_t* title) {
  HWND found = nullptr;
  // The lookup is repeated on each try, since the window may not exist yet or may exist before it
  // is visible.
  if (!vcl::testing::Eventually([&] { return (found = FindWindowW(className, title)) && IsWindowVisible(found); }))
    return nullptr;
  return found;
}

std::wstring TextOf(HWND window) {
  wchar_t text[2048] = {};
  GetWindowTextW(window, text, 2048);
  return text;
}

namespace {

const char* EventName(DWORD event) {
  switch (event) {
    case EVENT_SYSTEM_FOREGROUND: return "EVENT_SYSTEM_FOREGROUND";
    case EVENT_SYSTEM_DIALOGSTART: return "EVENT_SYSTEM_DIALOGSTART";
    case EVENT_SYSTEM_DIALOGEND: return "EVENT_SYSTEM_DIALOGEND";
    case EVENT_SYSTEM_CAPTURESTART: return "EVENT_SYSTEM_CAPTURESTART";
    case EVENT_SYSTEM_CAPTUREEND: return "EVENT_SYSTEM_CAPTUREEND";
    case EVENT_SYSTEM_ALERT: return "EVENT_SYSTEM_ALERT";
    case EVENT_OBJECT_CREATE: return "EVENT_OBJECT_CREATE";
    case EVENT_OBJECT_DESTROY: return "EVENT_OBJECT_DESTROY";
    case EVENT_OBJECT_SHOW: return "EVENT_OBJECT_SHOW";
    case EVENT_OBJECT_HIDE: return "EVENT_OBJECT_HIDE";
    case EVENT_OBJECT_REORDER: return "EVENT_OBJECT_REORDER";
    case EVENT_OBJECT_FOCUS: return "EVENT_OBJECT_FOCUS";
    case EVENT_OBJECT_STATECHANGE: return "EVENT_OBJECT_STATECHANGE";
    case EVENT_OBJECT_NAMECHANGE: return "EVENT_OBJECT_NAMECHANGE";
    case EVENT_OBJECT_DESCRIPTIONCHANGE: return "EVENT_OBJECT_DESCRIPTIONCHANGE";
    case EVENT_OBJECT_LIVEREGIONCHANGED: return "EVENT_OBJECT_LIVEREGIONCHANGED";
    default: return nullptr;
  }
}

const char* ObjectName(LONG object) {
  switch (object) {
    case OBJID_WINDOW: return "OBJID_WINDOW";
    case OBJID_CLIENT: return "OBJID_CLIENT";
    case OBJID_CARET: return "OBJID_CARET";
    case OBJID_CURSOR: return "OBJID_CURSOR";
    default: return nullptr;
  }
}

// The hook callback has no parameter for user data, so it finds its recorder here. One pointer
// means one recorder at a time.
WinEventRecorder* recording = nullptr;

}  // namespace

// Only the fixed-size head goes through the 160-character buffer; the name and description are
// appended to the string, so their length is not cut.
std::string WinEvent::ToString() const {
  char head[160];
  const char* eventName = EventName(event);
  const char* objectName = ObjectName(object);
  std::snprintf(head, sizeof head, "%s hwnd %p %s child %ld", eventName ? eventName : "event", static_cast<void*>(window),
                objectName ? objectName : "object", static_cast<long>(child));
  std::string line = head;
  if (!eventName) line += " (0x" + std::to_string(event) + ")";
  line += " name \"" + Narrow(name) + "\"";
  return description.empty() ? line : line + " description \"" + Narrow(description) + "\"";
}

WinEventRecorder::WinEventRecorder(DWORD process) {
  std::promise<DWORD> started;
  std::future<DWORD> id = started.get_future();
  recording = this;
  thread_ = std::thread([this, process, &started] {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for WM_QUIT
    started.set_value(GetCurrentThreadId());
    Run(process);
  });
  // Blocks until the thread has its message queue and has reported its id; the destructor needs
  // both to post WM_QUIT.
  threadId_ = id.get();
}

WinEventRecorder::~WinEventRecorder() {
  PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
  // Callbacks run on this thread, so it must end before the pointer they use is cleared and the
  // members go away.
  thread_.join();
  recording = nullptr;
}

void WinEventRecorder::Run(DWORD process) {
  Reader reader;
  // Out-of-context events arrive through the installing thread's message loop, so without the loop
  // below Hook would not be called. Thread 0 covers all threads of the process.
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, Hook, process, 0, WINEVENT_OUTOFCONTEXT);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  // Windows requires the unhooking to happen on the thread that installed the hook.
  if (hook) UnhookWinEvent(hook);
}

void CALLBACK WinEventRecorder::Hook(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  WinEventRecorder* self = recording;
  if (event == EVENT_OBJECT_LOCATIONCHANGE || !self) return;
  // Kept in the order raised: the calls below wait for the program, and the
  // hook receives the next events while they do.
  std::size_t at = 0, cleared = 0;
  {
    // Held only while storing the event. Hook can be re-entered on this same thread during the
    // accessibility calls below, and locking the mutex again there would break.
    std::lock_guard lock(self->mutex_);
    at = self->events_.size();
    cleared = self->clears_;
    self->events_.push_back({event, window, object, child, {}, {}});
  }
  std::wstring said[2];
  IAccessible* accessible = nullptr;
  VARIANT which{};
  if (SUCCEEDED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object), static_cast<DWORD>(child), &accessible,
                                          &which)) &&
      accessible) {
    int i = 0;
    // Asks about the child the event named, through which, rather than always about the object
    // itself.
    for (auto get : {&IAccessible::get_accName, &IAccessible::get_accDescription}) {
      BSTR text = nullptr;
      if ((accessible->*get)(which, &text) == S_OK && text) said[i] = text;
      if (text) SysFreeString(text);
      ++i;
    }
    VariantClear(&which);
    accessible->Release();
  }
  std::lock_guard lock(self->mutex_);
  // A Clear during the calls above makes the saved index stale: with at = 3 and the list emptied,
  // events_[3] would be out of range or another event. The changed counter reveals this and the
  // texts are dropped. An index is kept, not a reference, because later events may reallocate the
  // vector.
  if (self->clears_ == cleared) {
    self->events_[at].name = said[0];
    self->events_[at].description = said[1];
  }
}

std::vector<WinEvent> WinEventRecorder::Events() const {
  // Returns a copy, so callers can walk it while recording goes on. The newest events may still
  // lack their name and description.
  std::lock_guard lock(mutex_);
  return events_;
}

void WinEventRecorder::Clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
  // Tells a Hook call still waiting for its texts that its index no longer holds.
  ++clears_;
}

}  // namespace screen_reader
