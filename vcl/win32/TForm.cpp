#include "vcl/common/work_area.h"
#include "vcl/win32/accessible_control.h"
#include "vcl/win32/native.h"

#include <commctrl.h>

using namespace win32_backend;

namespace {

DWORD Style(const TFormSettings&) { return WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN; }

DWORD ExStyle(const TFormSettings& settings) {
  return settings.borderStyle == TBorderStyle::bsToolWindow ? WS_EX_TOOLWINDOW : 0;
}

// Whole on the work area of the monitor it is mostly on: where it is if it
// fits there, otherwise moved as little as it takes.
void KeepOnWorkArea(HWND window) {
  RECT outer{};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetWindowRect(window, &outer) || !GetMonitorInfoW(MonitorFromRect(&outer, MONITOR_DEFAULTTONEAREST), &monitor))
    return;
  const RECT& work = monitor.rcWork;
  TBounds frame{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top};
  TBounds kept = KeptOnWorkArea(frame, {work.left, work.top, work.right - work.left, work.bottom - work.top});
  if (kept.left != frame.left || kept.top != frame.top)
    SetWindowPos(window, nullptr, kept.left, kept.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// On a screen of another DPI: the rectangle the system suggests, and the
// controls placed, lettered and drawn again at the new scale.
void ChangeDpi(TForm& form, int dpi, const RECT& suggested) {
  TForm::Native& native = form.native();
  native.dpi = dpi;
  HFONT old = native.font;
  native.font = CreateFormFont(form.Settings().font, dpi);
  SetWindowPos(native.window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  for (const auto& control : form.Controls()) {
    if (auto* text = dynamic_cast<TStaticText*>(control.get()))
      Rescale(*text);
    else
      Rescale(static_cast<TSpeedButton&>(*control));
  }
  if (old) DeleteObject(old);
  KeepOnWorkArea(native.window);
  InvalidateRect(native.window, nullptr, TRUE);
}

// A close request: the main form's ends the program, any other form's hides it.
void Close(TForm& form) {
  if (!IsWindowEnabled(form.native().window)) return;  // a message box is open
  if (&form == Application->MainForm()) {
    Application->Terminate();
  } else {
    form.Hide();
  }
}

}  // namespace

namespace win32_backend {

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  auto* form = BoundObject<TForm>(window, message, lParam);
  if (!form) return DefWindowProcW(window, message, wParam, lParam);
  try {
    switch (message) {
      case WM_GETICON:
        if (form->Settings().icon) return ProgramIconAnswer(wParam);
        break;
      case WM_CLOSE:
        Close(*form);
        return 0;
      case WM_DPICHANGED:
        ChangeDpi(*form, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
      case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
          Application->native().lastActive = window;
          // In front of the other forms, as activation puts a window on
          // Windows; in Wine's desktop a form activated again as a box closed
          // could stay behind the About window, which then took its clicks.
          SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        break;
      case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // With high contrast on, the text pair that every part is drawn in.
        SetTextColor(dc, GetSysColor(HighContrast() ? COLOR_BTNTEXT : COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      default:
        break;
    }
  } catch (...) {
    // Nothing may leave a window procedure; handlers reach here only through
    // TSpeedButton::Click, which shows their exceptions itself.
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND FormWindow(TForm& form) {
  TForm::Native& native = form.native();
  if (native.window) return native.window;
  const TFormSettings& settings = form.Settings();
  native.dpi = SystemDpi();
  RECT frame{0, 0, Scale(settings.clientWidth), Scale(settings.clientHeight)};
  AdjustWindowRectEx(&frame, Style(settings), FALSE, ExStyle(settings));
  HWND owner = Application->native().window;
  native.window = CreateWindowExW(ExStyle(settings), kFormClass, Wide(settings.caption).c_str(), Style(settings),
                                  settings.left, settings.top, frame.right - frame.left, frame.bottom - frame.top,
                                  owner, nullptr, Instance(), &form);
  native.font = CreateFormFont(settings.font, native.dpi);
  for (const auto& control : form.Controls()) {
    if (auto* text = dynamic_cast<TStaticText*>(control.get()))
      CreateControlWindow(*text);
    else
      CreateControlWindow(static_cast<TSpeedButton&>(*control));
  }
  return native.window;
}

HWND HintWindow(TForm& form) {
  TForm::Native& native = form.native();
  if (!native.tooltip && form.Settings().showHint && LoadCommonControls()) {
    // The system's default timing, and hints also while the form is not active.
    native.tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, native.window,
                                     nullptr, Instance(), nullptr);
  }
  return native.tooltip;
}

}  // namespace win32_backend

TForm::TForm(const TFormSettings& settings) : settings_(settings), native_(std::make_unique<Native>()) {
  RegisterWindowClasses();
}

TForm::~TForm() {
  // Controls first: their windows are the form's children.
  controls_.clear();
  if (native_->tooltip) DestroyWindow(native_->tooltip);
  if (native_->window) DestroyWindow(native_->window);
  if (native_->font) DeleteObject(native_->font);
}

void TForm::Show() {
  HWND window = FormWindow(*this);
  const bool opens = !IsWindowVisible(window);
  if (opens) KeepOnWorkArea(window);
  ShowWindow(window, SW_SHOW);
  // Any form but the main one is, to a screen reader, a dialog box of ours:
  // said before the focus moves into it, as the system does for its own.
  if (opens && this != Application->MainForm()) AnnounceDialog(window, true);
  SetForegroundWindow(window);
  SetActiveWindow(window);
}

void TForm::Hide() {
  HWND window = native_->window;
  if (!window) return;  // never shown
  bool wasActive = GetActiveWindow() == window;
  const bool closes = IsWindowVisible(window);
  ShowWindow(window, SW_HIDE);
  if (closes && this != Application->MainForm()) AnnounceDialog(window, false);
  TForm* main = Application->MainForm();
  if (wasActive && main && main != this && main->Visible()) {
    SetForegroundWindow(main->native().window);
    SetActiveWindow(main->native().window);
  }
}

bool TForm::Visible() const { return IsWindowVisible(native_->window) != FALSE; }
