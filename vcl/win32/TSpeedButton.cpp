/*
 * Draws and runs a push button with a glyph and a caption in a child window of its form. The
 * window procedure keeps two flags: held, from a press on the button until its release or
 * cancellation, and down, while the button is drawn pressed. A release inside the button while
 * held ends in Click, as does an accepted accessibility action. The window is made at once if the
 * form already has one, otherwise together with the form's. Glyph and size follow the form's DPI,
 * which must be set before they are loaded or scaled.
 */
#include "vcl/win32/accessible_control.h"
#include "vcl/win32/native.h"

#include <commctrl.h>
#include <oleacc.h>
#include <windowsx.h>

using namespace win32_backend;

namespace {

void SetDown(HWND window, TSpeedButton::Native& native, bool down) {
  if (native.down == down) return;
  native.down = down;
  InvalidateRect(window, nullptr, FALSE);
  // Paints at once instead of when the queue is empty, so that on release the raised face is on
  // the screen before Click runs.
  UpdateWindow(window);
}

TTTOOLINFOW HintTool(HWND window, TSpeedButton& button) {
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;  // also what comctl32 before version 6 takes
  tool.hwnd = button.Owner().native().window;
  // The tooltip knows a tool by hwnd and uId together, so adding and deleting must both build the
  // pair here.
  tool.uId = reinterpret_cast<UINT_PTR>(window);
  return tool;
}

// At the first hover: the form's tooltip takes the button's mouse messages
// from now on (TTF_SUBCLASS) and is handed this first one, so that the hint
// shows after the system's usual delay, as if it had been there from the start.
void AddHintTool(HWND window, TSpeedButton& button, WPARAM wParam, LPARAM lParam) {
  TSpeedButton::Native& native = button.native();
  native.hintTool = true;  // tried once: without the common controls there are no hints
  HWND tooltip = HintWindow(button.Owner());
  if (!tooltip) return;
  TTTOOLINFOW tool = HintTool(window, button);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.lpszText = native.hint.data();
  SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // The point in a MSG is in screen coordinates, while lParam is relative to the button.
  const DWORD at = GetMessagePos();
  MSG first{window, WM_MOUSEMOVE, wParam, lParam, static_cast<DWORD>(GetMessageTime()),
            {GET_X_LPARAM(at), GET_Y_LPARAM(at)}};
  SendMessageW(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&first));
}

bool PointerInside(HWND window, LPARAM lParam) {
  RECT client{};
  GetClientRect(window, &client);
  // With the mouse captured, the position can be left of or above the button; these macros keep
  // the sign, where LOWORD would turn -1 into 65535.
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return PtInRect(&client, at) != FALSE;
}

// A raised push button, pressed while held; the glyph, and the caption 4
// pixels to its right when there is one, centred as a pair.
void Paint(HWND window, TSpeedButton& button) {
  TSpeedButton::Native& native = button.native();
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  RECT face = client;
  const int dpi = button.Owner().native().dpi;
  const int line = LineWidth(dpi);
  if (line == 1) {
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (native.down ? DFCS_PUSHED : 0));
  } else {
    // The system's bevel is one pixel a line whatever the scale: drawn here
    // in proportion, in the system's colours.
    const COLORREF light = GetSysColor(COLOR_3DHILIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF face3d = GetSysColor(COLOR_3DFACE), shadow = GetSysColor(COLOR_3DSHADOW);
    // Two rings, each as wide as line; swapping the colours of each makes the button look sunken.
    // What is left inside them is filled below.
    face = DrawEdgeLines(dc, face, line, native.down ? dark : light, native.down ? light : dark);
    face = DrawEdgeLines(dc, face, line, native.down ? shadow : face3d, native.down ? face3d : shadow);
    SetBkColor(dc, face3d);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &face, nullptr, 0, nullptr);
  }

  HGDIOBJ oldFont = SelectObject(dc, button.Owner().native().font);
  SIZE text{};
  if (!native.caption.empty())
    GetTextExtentPoint32W(dc, native.caption.c_str(), static_cast<int>(native.caption.size()), &text);
  const int glyphWidth = native.glyph ? native.glyph->width : 0;
  const int glyphHeight = native.glyph ? native.glyph->height : 0;
  const int spacing = glyphWidth && text.cx ? ScaleAt(dpi, 4) : 0;
  const int shift = native.down ? line : 0;
  // With a client width of 100, a glyph of 16, a gap of 4 and a text of 40, the pair starts at 20
  // and the caption at 40; pressed with a line of 1, at 21 and 41.
  const int left = (client.right - glyphWidth - spacing - text.cx) / 2 + shift;
  // Keeps a glyph or caption that is too large, or shifted by a press, off the bevel.
  IntersectClipRect(dc, face.left, face.top, face.right, face.bottom);
  if (native.glyph) native.glyph->Draw(dc, left, (client.bottom - glyphHeight) / 2 + shift);
  if (text.cx) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT area{left + glyphWidth + spacing, shift, client.right + shift, client.bottom + shift};
    DrawTextW(dc, native.caption.c_str(), static_cast<int>(native.caption.size()), &area,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  // The font belongs to the form, which deletes it on a DPI change, so it must not stay selected.
  SelectObject(dc, oldFont);
  EndPaint(window, &paint);
}

}  // namespace

namespace win32_backend {

LRESULT CALLBACK SpeedButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  auto* button = BoundObject<TSpeedButton>(window, message, lParam);
  if (!button) return DefWindowProcW(window, message, wParam, lParam);
  TSpeedButton::Native& native = button->native();
  try {
    switch (message) {
      case WM_ERASEBKGND:
        return 1;  // WM_PAINT covers every pixel
      case WM_PAINT:
        Paint(window, *button);
        return 0;
      case WM_LBUTTONDOWN:
        // Without the capture, a release outside the button would go to another window and the
        // button would stay held.
        SetCapture(window);
        native.held = true;
        SetDown(window, native, true);
        return 0;
      case WM_MOUSEMOVE:
        if (!native.hintTool && !native.hint.empty()) AddHintTool(window, *button, wParam, lParam);
        if (native.held) SetDown(window, native, PointerInside(window, lParam));
        return 0;
      case WM_LBUTTONUP: {
        if (!native.held) return 0;
        bool inside = PointerInside(window, lParam);
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this procedure;
        // that case then finds nothing to cancel. Click comes last, as its handler may open a box
        // with a message loop of its own.
        native.held = false;
        SetDown(window, native, false);
        ReleaseCapture();
        if (inside) button->Click();
        return 0;
      }
      case WM_GETOBJECT:
        if (LRESULT answer = AnswerGetObject(window, wParam, lParam)) return answer;
        break;
      case kAccessibleFactsMessage:
        return AnswerFacts(wParam, lParam, Describe(*button));
      case WM_DESTROY:
        ForgetAccessibleObject(window);
        break;
      case kDoDefaultActionMessage:
        // A disabled form gets no mouse input, but this message still arrives, so the form is
        // asked: while a message box is open there is no click. TakePress comes first and is
        // called either way.
        if (TakePress(window) && IsWindowEnabled(GetAncestor(window, GA_ROOT))) button->Click();
        return 0;
      case WM_CAPTURECHANGED:
      case WM_CANCELMODE:
        // The press was taken away, so it ends without a click. After WM_CANCELMODE the button can
        // still have the capture and gives it up itself.
        if (native.held) {
          native.held = false;
          SetDown(window, native, false);
          if (GetCapture() == window) ReleaseCapture();
        }
        return 0;
      default:
        break;
    }
  } catch (...) {
    // Click() shows a handler's exception itself; nothing leaves a window procedure.
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void CreateControlWindow(TSpeedButton& button) {
  TSpeedButton::Native& native = button.native();
  const TSpeedButtonSettings& settings = native.settings;
  TForm::Native& form = button.Owner().native();
  native.glyph = LoadGlyph(settings.glyph, settings.numGlyphs, form.dpi);
  native.caption = Wide(settings.caption ? settings.caption : "");
  // Left empty when the form shows no hints, which keeps WM_MOUSEMOVE from asking for a tooltip.
  if (button.Owner().Settings().showHint && settings.hint) native.hint = Wide(settings.hint);
  TBounds b = settings.bounds;
  native.window = CreateWindowExW(0, kSpeedButtonClass, native.caption.c_str(), WS_CHILD | WS_VISIBLE,
                                  ScaleAt(form.dpi, b.left), ScaleAt(form.dpi, b.top), ScaleAt(form.dpi, b.width),
                                  ScaleAt(form.dpi, b.height), form.window,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(form.nextControlId++)), Instance(),
                                  &button);
}

void Recolour(TSpeedButton& button) {
  TSpeedButton::Native& native = button.native();
  native.glyph = LoadGlyph(native.settings.glyph, native.settings.numGlyphs, button.Owner().native().dpi);
  // The bevel and text colours need no more than this repaint, as Paint asks the system for them
  // each time.
  InvalidateRect(native.window, nullptr, FALSE);
}

void Rescale(TSpeedButton& button) {
  TSpeedButton::Native& native = button.native();
  const int dpi = button.Owner().native().dpi;
  native.glyph = LoadGlyph(native.settings.glyph, native.settings.numGlyphs, dpi);
  // Scaled from the design bounds, not from the present size, so that rounding does not add up
  // over several DPI changes.
  TBounds b = native.settings.bounds;
  SetWindowPos(native.window, nullptr, ScaleAt(dpi, b.left), ScaleAt(dpi, b.top), ScaleAt(dpi, b.width),
               ScaleAt(dpi, b.height), SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(native.window, nullptr, FALSE);
}

}  // namespace win32_backend

TSpeedButton::TSpeedButton(TForm& owner, const char* name, const TSpeedButtonSettings& settings)
    : TControl(owner, name, settings.bounds), hint_(settings.hint), caption_(settings.caption ? settings.caption : ""), native_(std::make_unique<Native>()) {
  native_->settings = settings;
  // After the settings are stored, as they are read there. Without a form window yet, FormWindow
  // makes this one later.
  if (owner.native().window) CreateControlWindow(*this);
}

TSpeedButton::~TSpeedButton() {
  // The form clears its controls before it destroys the tooltip, so the handle is still valid
  // here. hintTool alone is not enough: it is also set when no tooltip could be made.
  if (HWND tooltip = Owner().native().tooltip; tooltip && native_->hintTool) {
    TTTOOLINFOW tool = HintTool(native_->window, *this);
    SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  if (native_->window) DestroyWindow(native_->window);
}
