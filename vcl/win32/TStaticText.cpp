#include <oleacc.h>

#include "vcl/win32/accessible_control.h"
#include "vcl/win32/native.h"

using namespace win32_backend;

namespace {

WNDPROC systemStaticProc = nullptr;

// The system's static control, which a screen reader would take for a bare
// client area: it says it is static text, named by its text.
LRESULT CALLBACK PaneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  const int edge = LineWidth();
  // The system's sunken edge is one pixel whatever the scale: above 100 %
  // the pane draws its own, in proportion, outside its client area.
  if (message == WM_NCCALCSIZE && edge > 1) {
    RECT* client = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
    InflateRect(client, -edge, -edge);
    return 0;
  }
  if (message == WM_NCPAINT && edge > 1) {
    HDC dc = GetWindowDC(window);
    RECT whole{};
    GetWindowRect(window, &whole);
    OffsetRect(&whole, -whole.left, -whole.top);
    DrawEdgeLines(dc, whole, edge, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
    ReleaseDC(window, dc);
    return 0;
  }
  if (message == WM_GETOBJECT) {
    if (LRESULT answer = AnswerGetObject(window, wParam, lParam)) return answer;
  } else if (message == kAccessibleFactsMessage) {
    auto& facts = *reinterpret_cast<AccessibleFacts*>(lParam);
    facts.role = ROLE_SYSTEM_STATICTEXT;
    facts.name.resize(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1);
    facts.name.resize(static_cast<std::size_t>(
        GetWindowTextW(window, facts.name.data(), static_cast<int>(facts.name.size()))));
    return TRUE;
  }
  return CallWindowProcW(systemStaticProc, window, message, wParam, lParam);
}

}  // namespace

namespace win32_backend {

void CreateControlWindow(TStaticText& text) {
  TStaticText::Native& native = text.native();
  const TStaticTextSettings& settings = native.settings;
  TForm::Native& form = text.Owner().native();
  TBounds b = settings.bounds;
  int width = Scale(b.width);
  if (settings.align == TAlign::alTop) {
    RECT client{};
    GetClientRect(form.window, &client);
    width = client.right;
  }
  // SS_LEFT: from the top left, wrapped at words, TABs to the next tab stop;
  // without SS_NOPREFIX, as the pane shows accelerator characters.
  native.window = CreateWindowExW(0, L"STATIC", Wide(text.Caption()).c_str(),
                                  WS_CHILD | WS_VISIBLE | SS_LEFT | (LineWidth() == 1 ? SS_SUNKEN : 0),
                                  settings.align == TAlign::alTop ? 0 : Scale(b.left),
                                  settings.align == TAlign::alTop ? 0 : Scale(b.top), width, Scale(b.height),
                                  form.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(form.nextControlId++)),
                                  Instance(), nullptr);
  SendMessageW(native.window, WM_SETFONT, reinterpret_cast<WPARAM>(form.font), FALSE);
  auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(native.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PaneProc)));
  if (!systemStaticProc) systemStaticProc = previous;
  if (LineWidth() > 1) SetWindowPos(native.window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

}  // namespace win32_backend

TStaticText::TStaticText(TForm& owner, const char* name, const TStaticTextSettings& settings)
    : TControl(owner, name, settings.bounds), native_(std::make_unique<Native>()) {
  native_->settings = settings;
  SetCaption(settings.caption ? settings.caption : "");
  if (owner.native().window) CreateControlWindow(*this);
}

TStaticText::~TStaticText() {
  if (native_->window) DestroyWindow(native_->window);
}

void TStaticText::SetCaption(std::string_view text) {
  if (text == caption_) return;  // the same text: no repaint, no flicker
  caption_.assign(text);
  if (native_->window) SetWindowTextW(native_->window, Wide(text).c_str());
}
