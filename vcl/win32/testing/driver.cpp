// The test driver on Windows: real input through SendInput, the system's own
// message box found among the process's windows and read through its controls.
#include "vcl/testing.h"

#include "vcl/win32/native.h"

#include <commctrl.h>
#include <malloc.h>
#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>

#include "vcl/common/png_writer.h"
#include "vcl/common/screen_snapshot.h"
#include "vcl/common/text_encoding.h"

namespace vcl::testing {

namespace {

using namespace win32_backend;

// Sent to the driver's window: run the std::function<void()> in wParam.
constexpr UINT kRunFunction = WM_APP + 20;
// Posted when the user is done: end the program if it still runs.
constexpr UINT kUserDone = WM_APP + 21;

constexpr UINT_PTR kStartTimer = 1;

HWND driverWindow = nullptr;
DWORD uiThread = 0;

// The user sits down once the main window is on screen.
struct UserSession {
  const std::function<void()>* user = nullptr;
  std::thread thread;
  HANDLE done = nullptr;   // set when the user has finished
  HANDLE ended = nullptr;  // set when the program has ended
  std::exception_ptr error;
  std::chrono::steady_clock::time_point started;
} session;

// A program that does not show its main window, or does not end once the
// user is done, fails the test within a minute rather than leaving it
// waiting for ever. Seen twice under Wine, each time with the machine
// running several suites at once: the user's thread gone, the program in a
// message loop, its windows (and once the prefix's desktop) gone.
constexpr std::chrono::seconds kLongestStart{60};
constexpr DWORD kLongestEndMs = 60000;

// Says which windows the program still has, and ends it failed.
[[noreturn]] void ReportNotEndedAndExit() {
  std::fprintf(stderr, "test driver: the program did not end within a minute after the user was done; its windows:\n");
  EnumWindows(
      [](HWND window, LPARAM) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != GetCurrentProcessId()) return TRUE;
        wchar_t name[64] = L"", title[128] = L"";
        GetClassNameW(window, name, 64);
        GetWindowTextW(window, title, 128);
        std::fprintf(stderr, "  %ls \"%ls\"%s\n", name, title, IsWindowVisible(window) ? " (shown)" : "");
        return TRUE;
      },
      0);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  std::abort();
}

void StartUserWhenShown() {
  TForm* main = Application->MainForm();
  if (session.thread.joinable()) return;
  if (!main || !main->Visible()) {
    if (std::chrono::steady_clock::now() - session.started < kLongestStart || session.error) return;
    session.error = std::make_exception_ptr(std::runtime_error("the main window was not shown within a minute"));
    Application->Terminate();
    return;
  }
  KillTimer(driverWindow, kStartTimer);
  UpdateWindow(main->native().window);
  session.thread = std::thread([done = session.done, ended = session.ended] {
    try {
      (*session.user)();
    } catch (...) {
      session.error = std::current_exception();
    }
    PostMessageW(driverWindow, kUserDone, 0, 0);
    SetEvent(done);
    if (WaitForSingleObject(ended, kLongestEndMs) == WAIT_TIMEOUT) ReportNotEndedAndExit();
  });
}

LRESULT CALLBACK DriverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  switch (message) {
    case WM_TIMER:
      if (wParam == kStartTimer) StartUserWhenShown();
      return 0;
    case kRunFunction:
      (*reinterpret_cast<const std::function<void()>*>(wParam))();
      return 0;
    case kUserDone:
      if (!Application->Terminated()) Application->Terminate();
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// A message-only window of the user-interface thread: SendMessage reaches it
// also while a modal loop (a message box) runs there.
void CreateDriverWindow() {
  uiThread = GetCurrentThreadId();
  if (driverWindow) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DriverProc;
  wc.hInstance = Instance();
  wc.lpszClassName = L"QuirandelTestDriver";
  RegisterClassExW(&wc);
  driverWindow = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 Instance(), nullptr);
}

std::string Utf8(const std::wstring& text) {
  return Utf8FromUtf16(std::u16string(text.begin(), text.end()));
}

std::wstring WideFromUtf8(std::string_view text) {
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
  return out;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

bool OfThisProcess(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process == GetCurrentProcessId();
}

// The visible top-level windows of this process with the class.
std::vector<HWND> OurWindows(const wchar_t* className) {
  struct Search {
    const wchar_t* className;
    std::vector<HWND> found;
  } search{className, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        if (IsWindowVisible(window) && OfThisProcess(window) && ClassOf(window) == s.className)
          s.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

ScreenRect ToScreenRect(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

ScreenRect ClientOnScreen(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return ToScreenRect(client);
}

ScreenRect WindowOnScreen(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return ToScreenRect(r);
}

// Waits until the user-interface thread has taken every input event out of its
// queue: what a click or a key does has then been done, or a modal loop that
// it opened is running.
void SettleInput() {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  do {
    Sleep(15);
  } while (ReadOnUi<bool>([] { return HIWORD(GetQueueStatus(QS_INPUT)) != 0; }) &&
           std::chrono::steady_clock::now() < deadline);
}

void Send(INPUT input) { SendInput(1, &input, sizeof input); }

// Every mouse event carries its place: a press or release lands where it is
// meant to even if the pointer was moved meanwhile.
INPUT MouseInput(DWORD flags, ScreenPoint at) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Normalised to 0..65535 across the primary screen, rounded up so that the
  // system's truncation lands on the pixel itself.
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  input.mi.dx = (at.x * 65536 + width - 1) / width;
  input.mi.dy = (at.y * 65536 + height - 1) / height;
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return input;
}

void SendMouse(DWORD flags, ScreenPoint at) { Send(MouseInput(flags, at)); }

void SendKey(WORD key) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  Send(input);
  input.ki.dwFlags = KEYEVENTF_KEYUP;
  Send(input);
}

// The form's window, made now if the form has not been shown yet, as when the
// program itself first needs it. On the user-interface thread only.
HWND WindowOf(const TForm& form) { return FormWindow(const_cast<TForm&>(form)); }

HWND WindowOf(const TControl& control) {
  WindowOf(control.Owner());
  if (auto* pane = dynamic_cast<const TStaticText*>(&control)) return pane->native().window;
  return static_cast<const TSpeedButton&>(control).native().window;
}

HWND OpenBoxWindow() {
  std::vector<HWND> boxes = OurWindows(L"#32770");
  return boxes.empty() ? nullptr : boxes.front();
}

struct BoxButton {
  HWND window;
  int id;
  ScreenRect rect;
  std::wstring caption;
};

std::vector<BoxButton> ButtonsOf(HWND box) {
  std::vector<BoxButton> buttons;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsWindowVisible(child) && ClassOf(child) == L"Button")
      buttons.push_back({child, GetDlgCtrlID(child), WindowOnScreen(child), TextOf(child)});
  }
  std::sort(buttons.begin(), buttons.end(),
            [](const BoxButton& a, const BoxButton& b) { return a.rect.left < b.rect.left; });
  return buttons;
}

// The middle of the close box of a window's title bar, found by asking the
// window where its close box is along the title bar.
std::optional<ScreenPoint> CloseBoxOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  int frame = GetSystemMetrics(SM_CYFIXEDFRAME);
  int y = r.top + frame + GetSystemMetrics(SM_CYCAPTION) / 2;
  int right = -1, left = -1;
  for (int x = r.right - 1; x > r.left; --x) {
    bool close = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE;
    if (close && right < 0) right = x;
    if (!close && right >= 0) {
      left = x + 1;
      break;
    }
  }
  if (right < 0 || left < 0) return std::nullopt;
  return ScreenPoint{(left + right) / 2, y};
}

}  // namespace

int RunWithUser(const std::function<int()>& program, const std::function<void()>& user) {
  CreateDriverWindow();
  session = UserSession{&user, {}, CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr),
                        {}, std::chrono::steady_clock::now()};
  SetTimer(driverWindow, kStartTimer, 10, nullptr);
  int result = program();
  SetEvent(session.ended);
  KillTimer(driverWindow, kStartTimer);
  if (session.thread.joinable()) {
    // The user may still look at the ended program; serve them until they are done.
    while (MsgWaitForMultipleObjects(1, &session.done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    session.thread.join();
  } else if (!session.error) {
    session.error = std::make_exception_ptr(std::runtime_error("the program ended before its window was shown"));
  }
  CloseHandle(session.done);
  CloseHandle(session.ended);
  Application->DestroyForms();
  // A kUserDone that came after the program had ended is still queued: drop it.
  MSG stale;
  while (PeekMessageW(&stale, driverWindow, 0, 0, PM_REMOVE)) {
  }
  std::exception_ptr error = session.error;
  session = UserSession{};
  if (error) std::rethrow_exception(error);
  return result;
}

void OnUiThread(const std::function<void()>& fn) {
  if (GetCurrentThreadId() == uiThread || !driverWindow) {
    fn();
    return;
  }
  std::exception_ptr failure;
  std::function<void()> guarded = [&] {
    try {
      fn();
    } catch (...) {
      failure = std::current_exception();
    }
  };
  SendMessageW(driverWindow, kRunFunction, reinterpret_cast<WPARAM>(&guarded), 0);
  if (failure) std::rethrow_exception(failure);
}

bool WaitUntil(const std::function<bool()>& condition, milliseconds bound) {
  auto deadline = std::chrono::steady_clock::now() + bound;
  while (true) {
    if (ReadOnUi<bool>(condition)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(10);
  }
}

ScreenRect ClientRectOnScreen(const TForm& form) {
  return ReadOnUi<ScreenRect>([&] { return ClientOnScreen(WindowOf(form)); });
}

ScreenRect FrameRectOnScreen(const TForm& form) {
  return ReadOnUi<ScreenRect>([&] { return WindowOnScreen(WindowOf(form)); });
}

ScreenRect RectOnScreen(const TControl& control) {
  return ReadOnUi<ScreenRect>([&] { return WindowOnScreen(WindowOf(control)); });
}

void MoveMouse(ScreenPoint at) {
  SendMouse(0, at);
  auto deadline = std::chrono::steady_clock::now() + milliseconds(2000);
  POINT now{};
  while (GetCursorPos(&now) && (now.x != at.x || now.y != at.y) && std::chrono::steady_clock::now() < deadline)
    Sleep(5);
  SettleInput();
}

void PressMouse(ScreenPoint at, MouseButton button) {
  MoveMouse(at);
  SendMouse(button == MouseButton::Left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN, at);
  SettleInput();
}

void ReleaseMouse(ScreenPoint at, MouseButton button) {
  MoveMouse(at);
  SendMouse(button == MouseButton::Left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP, at);
  SettleInput();
}

void Click(ScreenPoint at, MouseButton button) {
  PressMouse(at, button);
  ReleaseMouse(at, button);
}

void Click(const TControl& control, MouseButton button) { Click(RectOnScreen(control).Centre(), button); }

void DoubleClick(ScreenPoint at, MouseButton button) {
  MoveMouse(at);
  bool left = button == MouseButton::Left;
  DWORD down = left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN, up = left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP;
  for (int click = 0; click < 2; ++click) {
    INPUT press[] = {MouseInput(down, at), MouseInput(up, at)};
    SendInput(static_cast<UINT>(std::size(press)), press, sizeof(INPUT));
    SettleInput();
  }
}

void Hover(const TControl& control) {
  // From just beside the middle to the middle: a pointer that arrives and rests.
  ScreenPoint centre = RectOnScreen(control).Centre();
  MoveMouse({centre.x - 2, centre.y - 2});
  MoveMouse(centre);
}

void PressKey(Key key) {
  SendKey(key == Key::Escape ? VK_ESCAPE : VK_RETURN);
  SettleInput();
}

std::optional<std::string> VisibleTooltip() {
  return ReadOnUi<std::optional<std::string>>([]() -> std::optional<std::string> {
    for (HWND tip : OurWindows(TOOLTIPS_CLASSW)) {
      wchar_t text[1024] = {};
      TTTOOLINFOW tool{};
      tool.cbSize = TTTOOLINFOW_V2_SIZE;
      if (!SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) continue;
      tool.lpszText = text;
      SendMessageW(tip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
      return Utf8(text);
    }
    return std::nullopt;
  });
}

std::optional<MessageBoxView> OpenMessageBox() {
  return ReadOnUi<std::optional<MessageBoxView>>([]() -> std::optional<MessageBoxView> {
    HWND box = OpenBoxWindow();
    if (!box) return std::nullopt;
    MessageBoxView view;
    view.title = Utf8(TextOf(box));
    view.frame = WindowOnScreen(box);
    view.client = ClientOnScreen(box);
    view.active = GetForegroundWindow() == box;
    if (HWND text = GetDlgItem(box, 0xFFFF)) view.text = Utf8(TextOf(text));
    LRESULT defaultId = SendMessageW(box, DM_GETDEFID, 0, 0);
    for (const BoxButton& button : ButtonsOf(box)) {
      view.buttons.push_back(Utf8(button.caption));
      view.buttonRects.push_back(button.rect);
      if (HIWORD(defaultId) == DC_HASDEFID && button.id == LOWORD(defaultId))
        view.defaultButton = view.buttons.back();
    }
    HICON error = LoadIconW(nullptr, MAKEINTRESOURCEW(32513));  // IDI_ERROR
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (!IsWindowVisible(child) || ClassOf(child) != L"Static") continue;
      if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
      auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
      if (!icon) continue;
      view.anyIcon = true;
      view.errorIcon = view.errorIcon || icon == error;
    }
    return view;
  });
}

void Dismiss(Dismissal how) {
  if (how == Dismissal::Escape) {
    PressKey(Key::Escape);
    return;
  }
  auto target = ReadOnUi<std::optional<ScreenPoint>>([how]() -> std::optional<ScreenPoint> {
    HWND box = OpenBoxWindow();
    if (!box) return std::nullopt;
    if (how == Dismissal::CloseButton) return CloseBoxOf(box);
    int id = how == Dismissal::Ok ? IDOK : IDCANCEL;
    for (const BoxButton& button : ButtonsOf(box))
      if (button.id == id) return button.rect.Centre();
    return std::nullopt;
  });
  if (!target) throw std::runtime_error("Dismiss: no open message box with that button");
  Click(*target);
}

WindowView ViewOf(const TForm& form) {
  return ReadOnUi<WindowView>([&] {
    HWND window = WindowOf(form);
    LONG style = GetWindowLongW(window, GWL_STYLE), exStyle = GetWindowLongW(window, GWL_EXSTYLE);
    WindowView view;
    view.title = Utf8(TextOf(window));
    view.client = ClientOnScreen(window);
    view.visible = IsWindowVisible(window) != FALSE;
    view.acceptsInput = IsWindowEnabled(window) != FALSE;
    view.active = GetForegroundWindow() == window;
    view.resizable = (style & WS_THICKFRAME) != 0;
    view.minimizeBox = (style & WS_MINIMIZEBOX) != 0;
    view.maximizeBox = (style & WS_MAXIMIZEBOX) != 0;
    view.toolWindow = (exStyle & WS_EX_TOOLWINDOW) != 0;
    return view;
  });
}

std::string ShownText(const TStaticText& pane) {
  return ReadOnUi<std::string>([&] { return Utf8(TextOf(WindowOf(pane))); });
}

TextLayout LayoutOf(const TStaticText& pane, std::string_view text) {
  return ReadOnUi<TextLayout>([&] {
    HWND window = WindowOf(pane);
    RECT client{};
    GetClientRect(window, &client);  // the sunken edge is outside it
    win32_backend::PaneTextLayout measured = win32_backend::MeasurePaneText(window, text);
    TextLayout layout;
    layout.lines = measured.lines;
    layout.textHeight = measured.lines * measured.lineHeight;
    layout.widestLine = measured.widestLine;
    layout.areaHeight = client.bottom;
    layout.areaWidth = client.right;
    for (const std::string& line : measured.lineTexts) layout.lineTexts.push_back(Utf8(win32_backend::Wide(line)));
    layout.lineHeight = measured.lineHeight;
    for (const auto& spans : measured.runSpans) {
      auto& pieces = layout.pieces.emplace_back();
      for (const auto& span : spans) pieces.push_back({span.left, span.right});
    }
    return layout;
  });
}

ScreenRect WorkArea() {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return ToScreenRect(area);
}

void RequestClose(const TForm& form) {
  OnUiThread([&] { PostMessageW(WindowOf(form), WM_SYSCOMMAND, SC_CLOSE, 0); });
}

void MoveForm(const TForm& form, ScreenPoint clientTopLeft) {
  OnUiThread([&] {
    HWND window = WindowOf(form);
    ScreenRect outer = WindowOnScreen(window), client = ClientOnScreen(window);
    SetWindowPos(window, nullptr, clientTopLeft.x - (client.left - outer.left),
                 clientTopLeft.y - (client.top - outer.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  });
}

namespace {

long CountWindows(HWND parent);

BOOL CALLBACK CountWindow(HWND window, LPARAM total) {
  if (!OfThisProcess(window)) return TRUE;
  *reinterpret_cast<long*>(total) += 1 + (GetParent(window) ? 0 : CountWindows(window));
  return TRUE;
}

// The process's top-level windows, hidden ones too, and all their descendants.
long CountWindows(HWND parent) {
  long total = 0;
  if (parent)
    EnumChildWindows(parent, CountWindow, reinterpret_cast<LPARAM>(&total));
  else
    EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&total));
  return total;
}

// Wine counts no GUI resources; its GDI keeps the process's objects in the
// handle table that the process environment block shows, 24 bytes an entry:
// byte 14 the object's type (0 when free), byte 12's top bit a stock object.
long GdiObjectsInHandleTable() {
#ifdef _WIN64
  constexpr std::size_t kTableInEnvironment = 0xF8;
#else
  constexpr std::size_t kTableInEnvironment = 0x94;
#endif
  constexpr std::size_t kEntrySize = 24, kEntries = 0x4000;
  PROCESS_BASIC_INFORMATION process{};
  if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &process, sizeof process, nullptr) != 0)
    return 0;
  const unsigned char* table = nullptr;
  std::memcpy(&table, reinterpret_cast<const unsigned char*>(process.PebBaseAddress) + kTableInEnvironment,
              sizeof table);
  if (!table) return 0;
  long count = 0;
  for (std::size_t i = 0; i < kEntries; ++i) {
    const unsigned char* entry = table + i * kEntrySize;
    if (entry[14] != 0 && !(entry[12] & 0x80)) ++count;
  }
  return count;
}

// What is in use in the C++ runtime's heap (the program's own allocations)
// and in the others (the system's on the program's behalf, COM's stubs for
// the objects it hands to readers among them): the busy blocks of each.
struct HeapsInUse {
  long runtimeBytes = 0, systemBytes = 0;
};

HeapsInUse HeapBytesInUse() {
  std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr));
  heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
  const auto runtime = reinterpret_cast<HANDLE>(_get_heap_handle());
  HeapsInUse inUse;
  for (HANDLE heap : heaps) {
    if (!HeapLock(heap)) continue;
    long& bytes = heap == runtime ? inUse.runtimeBytes : inUse.systemBytes;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += static_cast<long>(entry.cbData);
    HeapUnlock(heap);
  }
  return inUse;
}

// Wine 10 keeps 88 bytes of its own in the system's heaps for each call of
// a reader's that reaches USER on one of COM's threads (uxtheme 40, combase
// 48, never freed: traced with Wine's relay); Wine 8 and Windows keep none.
bool SystemHeapsHeld() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto wineVersion = reinterpret_cast<const char* (*)()>(
      reinterpret_cast<void*>(ntdll ? GetProcAddress(ntdll, "wine_get_version") : nullptr));
  return !wineVersion || std::atoi(wineVersion()) <= 8;
}

}  // namespace

std::vector<ResourceCount> ProgramResources() {
  return ReadOnUi<std::vector<ResourceCount>>([] {
    std::vector<ResourceCount> counts;
    counts.push_back({"windows", CountWindows(nullptr), 0});
    if (long gdi = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)))
      counts.push_back({"GDI objects", gdi, 0});
    else  // Wine's cache of device contexts, each with its bitmap and region, grows to the most in use at once:
          // in 2,000-step sessions Wine 10's count wandered 8 and 12 above its settled high and came back
          // (141, 149, 145; 139, 151, 145) with no leak; twice the most seen is allowed
      counts.push_back({"GDI objects", GdiObjectsInHandleTable(), 24});
    if (long user = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)))
      counts.push_back({"USER objects", user, 0});
    HeapsInUse heaps = HeapBytesInUse();
    counts.push_back({"runtime heap KiB in use", heaps.runtimeBytes / 1024, 64});
    counts.push_back({"system heaps KiB in use", heaps.systemBytes / 1024, 64, SystemHeapsHeld()});
    // Under Wine this also counts what Wine itself holds for the process,
    // outside its heaps, which grows over a long session on its own.
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory))
      counts.push_back({"private KiB", static_cast<long>(memory.PagefileUsage / 1024), 0, false});
    return counts;
  });
}

std::vector<std::uint32_t> ReadScreen(const ScreenRect& area) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(area.width) * area.height);
  OnUiThread([&] {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = area.width;
    info.bmiHeader.biHeight = -area.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP shot = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, shot);
    BitBlt(memory, 0, 0, area.width, area.height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT);
    GdiFlush();
    const auto* bgrx = static_cast<const std::uint32_t*>(bits);  // 0x00RRGGBB each
    for (std::size_t i = 0; bits && i < pixels.size(); ++i) pixels[i] = bgrx[i] & 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  });
  return pixels;
}

void SaveScreenshot(const ScreenRect& area, const std::string& pngPath) {
  if (!WritePng(pngPath, area.width, area.height, ScreenPixels(area)))
    throw std::runtime_error("SaveScreenshot: cannot write " + pngPath);
}

struct ProgramProcess::Native {
  PROCESS_INFORMATION process{};
};

ProgramProcess::ProgramProcess(const std::string& path) : native_(std::make_unique<Native>()) {
  std::wstring file = WideFromUtf8(path);
  // A Unix path from the build, under Wine: its drive Z: is the Unix root.
  if (!file.empty() && file.front() == L'/') file = L"Z:" + file;
  std::replace(file.begin(), file.end(), L'/', L'\\');
  std::wstring commandLine = L"\"" + file + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(file.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &native_->process))
    throw std::runtime_error("ProgramProcess: cannot start " + path);
}

ProgramProcess::~ProgramProcess() {
  if (!native_->process.hProcess) return;
  if (WaitForSingleObject(native_->process.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(native_->process.hProcess, 1);
    WaitForSingleObject(native_->process.hProcess, 5000);
  }
  CloseHandle(native_->process.hThread);
  CloseHandle(native_->process.hProcess);
}

namespace {

// The process's visible top-level window with the title.
HWND FindShownWindow(DWORD process, const std::wstring& title) {
  struct Search {
    DWORD process;
    const std::wstring* title;
    HWND found;
  } search{process, &title, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s.process || !IsWindowVisible(window) || TextOf(window) != *s.title) return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

std::optional<ScreenRect> ProgramProcess::WaitForWindow(std::string_view title, milliseconds bound) {
  std::wstring wide = WideFromUtf8(title);
  auto deadline = std::chrono::steady_clock::now() + bound;
  do {
    if (HWND window = FindShownWindow(native_->process.dwProcessId, wide)) return ClientOnScreen(window);
    Sleep(20);
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

void ProgramProcess::RequestClose(std::string_view title) {
  if (HWND window = FindShownWindow(native_->process.dwProcessId, WideFromUtf8(title)))
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

std::optional<int> ProgramProcess::WaitForExit(milliseconds bound) {
  if (WaitForSingleObject(native_->process.hProcess, static_cast<DWORD>(bound.count())) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD status = 0;
  GetExitCodeProcess(native_->process.hProcess, &status);
  return static_cast<int>(status);
}

int DisplayScaled(int designPixels) { return win32_backend::Scale(designPixels); }

}  // namespace vcl::testing
