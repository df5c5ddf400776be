// The minimal Win32 window: the same place, client size, font, two sunken
// static texts and five push buttons, straight on user32 and gdi32.
// With "--resident" it never shows its window and just stays: Wine's desktop
// process lives only while some program uses it, so the benchmark keeps one
// resident, as a Windows session always has its shell running.

#include <windows.h>

#include "window_content.h"

using namespace bench;

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The texts are ASCII: widening them byte by byte is exact.
void Widen(const char* text, wchar_t* out, int size) {
  int i = 0;
  for (; text[i] && i < size - 1; ++i) out[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
  out[i] = L'\0';
}

HWND Child(HWND parent, const wchar_t* windowClass, const char* text, DWORD style, const Box& b, HFONT font) {
  wchar_t wide[128];
  Widen(text, wide, 128);
  HWND child = CreateWindowExW(0, windowClass, wide, WS_CHILD | WS_VISIBLE | style, b.left, b.top, b.width,
                               b.height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
  const bool resident = lstrcmpA(commandLine, "--resident") == 0;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"BenchWindow";
  RegisterClassW(&windowClass);

  const DWORD style = WS_CAPTION | WS_SYSMENU;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  wchar_t caption[64];
  Widen(kCaption, caption, 64);
  HWND window = CreateWindowExW(0, L"BenchWindow", caption, style, kLeft, kTop, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
  for (int i = 0; i < 2; ++i) Child(window, L"STATIC", kTexts[i], SS_LEFT | SS_SUNKEN, kPanes[i], font);
  for (int i = 0; i < 5; ++i) Child(window, L"BUTTON", kButtonCaptions[i], BS_PUSHBUTTON, kButtons[i], font);
  if (!resident) {
    ShowWindow(window, show);
    UpdateWindow(window);
  }

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
