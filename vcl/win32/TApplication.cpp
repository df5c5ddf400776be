/*
 * Gives the program a task bar button through a window without size, runs the message loop and
 * shows message boxes. Initialize makes that window; Run then shows it and the main form and
 * dispatches messages until Terminate posts WM_QUIT. When the window itself is activated, it
 * passes the activation on to a form. The flag terminated_ is shared by these steps, so that a
 * second Terminate posts nothing and Run does not open the main form after an early one.
 */
#include <vector>

#include "vcl/common/text_encoding.h"
#include "vcl/win32/native.h"

using namespace win32_backend;

namespace {

// Posted to the application window when it is activated: it passes the
// activation on to the form the user last worked in.
constexpr UINT kActivateForm = WM_APP + 1;

std::wstring ModuleTitle() {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = 0;
  // A return value equal to the buffer size means the path was cut off, so the buffer doubles, 260
  // to 520 and on, until the length is smaller.
  while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
         path.size())
    path.resize(path.size() * 2);
  path.resize(length);
  // Without a separator, npos + 1 wraps to 0 and the whole path is the name; C:\Apps\Demo.exe
  // gives Demo.exe here and Demo below.
  std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
  return name.substr(0, name.find_last_of(L'.'));
}

HWND FormToActivate() {
  HWND last = Application->native().lastActive;
  if (last && IsWindow(last) && IsWindowVisible(last) && IsWindowEnabled(last)) return last;
  TForm* main = Application->MainForm();
  if (main && main->Visible()) return main->native().window;
  return nullptr;
}

}  // namespace

namespace win32_backend {

LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  switch (message) {
    case WM_GETICON:
      return ProgramIconAnswer(wParam);
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) PostMessageW(window, kActivateForm, 0, 0);
      return 0;
    case kActivateForm:
      // The message was posted, so another window may have become active since; then the
      // activation stays there.
      if (GetActiveWindow() == window) {
        if (HWND form = FormToActivate()) SetActiveWindow(form);
      }
      return 0;
    case WM_CLOSE:
      // From the task bar's menu: as the main form's close box.
      if (TForm* main = Application->MainForm())
        PostMessageW(main->native().window, WM_SYSCOMMAND, SC_CLOSE, 0);
      // DefWindowProcW would destroy the window here, and the task bar button with it.
      return 0;
    case WM_SYSCOLORCHANGE:
      FollowSystemColours();
      return 0;
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETHIGHCONTRAST) FollowSystemColours();
      return 0;
    case WM_ENDSESSION:
      // The session ends (the system asked first, and the program has nothing
      // to keep): end as the quit button does, from inside a box too.
      if (wParam) Application->Terminate();
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

int RunMessageBox(const std::wstring& text, const std::wstring& caption, UINT flags) {
  HWND active = GetActiveWindow();
  HWND owner = nullptr;
  std::vector<HWND> disabled;
  for (const auto& form : Application->Forms()) {
    HWND window = form->native().window;
    if (window == active) owner = window;
    // A form that an outer box disabled is not recorded, so closing an inner box leaves it
    // disabled.
    if (IsWindowVisible(window) && IsWindowEnabled(window)) {
      EnableWindow(window, FALSE);
      disabled.push_back(window);
    }
  }
  if (!owner && Application->MainForm() && Application->MainForm()->Visible())
    owner = Application->MainForm()->native().window;
  int result = MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
  // Before the activation below, which a disabled window cannot take.
  for (HWND window : disabled) EnableWindow(window, TRUE);
  if (active && IsWindow(active) && IsWindowVisible(active)) {
    SetForegroundWindow(active);
    SetActiveWindow(active);
  }
  return result;
}

}  // namespace win32_backend

TApplication::TApplication() : native_(std::make_unique<Native>()) {}

TApplication::~TApplication() {
  // The forms' windows are owned by the application window, and destroying an owner destroys them
  // too: so the forms go first, while their handles are valid.
  DestroyForms();
  if (native_->window) DestroyWindow(native_->window);
}

void TApplication::Initialize() {
  terminated_ = false;
  RegisterWindowClasses();
  if (native_->window) return;
  // No size: it only carries the task bar button, with the program's title and icon.
  native_->window = CreateWindowExW(0, kApplicationClass, ModuleTitle().c_str(),
                                    WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                                    GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0,
                                    0, nullptr, nullptr, Instance(), nullptr);
}

void TApplication::Run() {
  TForm* main = MainForm();
  if (!main) return;
  MSG message;
  if (terminated_) {
    // Takes out the WM_QUIT that Terminate posted, or it would end the next message loop on this
    // thread.
    PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    return;
  }
  if (native_->window) ShowWindow(native_->window, SW_SHOWNOACTIVATE);
  main->Show();
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  terminated_ = true;
  for (const auto& form : forms_) ShowWindow(form->native().window, SW_HIDE);
  if (native_->window) ShowWindow(native_->window, SW_HIDE);
}

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  PostQuitMessage(0);
}

int TApplication::MessageBox(const char* text, const char* caption, unsigned flags) {
  return RunMessageBox(Wide(text ? text : ""), Wide(caption ? caption : ""), flags);
}

void TApplication::ShowErrorBox(const std::string& message) {
  RunMessageBox(Wide(message), ModuleTitle(), MB_ICONERROR | MB_OK);
}

std::string TApplication::Title() const {
  std::wstring title = ModuleTitle();
  return Utf8FromUtf16(std::u16string(title.begin(), title.end()));
}
