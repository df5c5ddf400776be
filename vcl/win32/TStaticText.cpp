#include <oleacc.h>

#include <algorithm>
#include <numeric>

#include "vcl/win32/accessible_control.h"
#include "vcl/win32/native.h"

using namespace win32_backend;

namespace {

WNDPROC systemStaticProc = nullptr;

TStaticText* PaneOf(HWND pane) { return reinterpret_cast<TStaticText*>(GetWindowLongPtrW(pane, GWLP_USERDATA)); }

int DpiOf(HWND pane) {
  TStaticText* text = PaneOf(pane);
  return text ? text->Owner().native().dpi : SystemDpi();
}

// At any other DPI than 96 the system's static control would break the
// lines for its own font size, not where they break at 96 DPI.
bool DrawsOwnText(int dpi) { return dpi != 96; }

void PaintPane(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  // The colours the form gives its static controls.
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(GetParent(window), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
  FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  int top = 0;
  TStaticText* text = PaneOf(window);
  for (const PaneLine& line : ScaledPaneLines(window, dc, text ? text->Caption() : std::string_view(), DpiOf(window))) {
    for (const PaneRun& run : line.runs)
      ExtTextOutW(dc, run.x, top, 0, nullptr, run.text.c_str(), static_cast<UINT>(run.text.size()), run.advances.data());
    top += metrics.tmHeight;
  }
  SelectObject(dc, old);
  EndPaint(window, &paint);
}

// The system's static control, which a screen reader would take for a bare
// client area: it says it is static text, named by its text.
LRESULT CALLBACK PaneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  const int edge = LineWidth(DpiOf(window));
  // The system's sunken edge is one pixel whatever the scale: from 150 %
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
  if (message == WM_PAINT && DrawsOwnText(DpiOf(window))) {
    PaintPane(window);
    return 0;
  }
  if (message == WM_GETOBJECT) {
    // A reader is there: from now on it hears the pane's changes unasked.
    TStaticText* text = PaneOf(window);
    if (text && !text->native().liveRegion) {
      text->native().liveRegion = true;
      MarkLiveRegion(window);
    }
    if (LRESULT answer = AnswerGetObject(window, wParam, lParam)) return answer;
  } else if (message == kAccessibleFactsMessage) {
    TStaticText* text = PaneOf(window);
    return text ? AnswerFacts(wParam, lParam, Describe(*text)) : FALSE;
  } else if (message == WM_DESTROY) {
    TStaticText* text = PaneOf(window);
    if (text && text->native().liveRegion) UnmarkLiveRegion(window);
    ForgetAccessibleObject(window);
  }
  return CallWindowProcW(systemStaticProc, window, message, wParam, lParam);
}

}  // namespace

namespace win32_backend {

PaneTextLayout MeasurePaneText(HWND pane, std::string_view windows1252) {
  RECT client{};
  GetClientRect(pane, &client);  // the sunken edge is outside it
  HDC dc = GetDC(pane);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(pane, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  PaneTextLayout layout;
  layout.lineHeight = metrics.tmHeight;
  if (!DrawsOwnText(DpiOf(pane))) {
    std::wstring wide = Wide(windows1252);
    RECT measured{0, 0, client.right, 0};
    // As the static control draws SS_LEFT text.
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &measured,
              DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS);
    layout.lines = metrics.tmHeight ? measured.bottom / metrics.tmHeight : 0;
    layout.widestLine = measured.right;
    // The design lines are where the system draws them in this face.
    for (const TextLine& line : DesignPaneLines(pane, windows1252)) {
      auto& spans = layout.runSpans.emplace_back();
      for (const TextRun& run : line.runs) spans.push_back({run.x, run.x + run.width});
    }
  } else {
    std::vector<PaneLine> lines = ScaledPaneLines(pane, dc, windows1252, DpiOf(pane));
    layout.lines = static_cast<int>(lines.size());
    for (const PaneLine& line : lines) {
      layout.widestLine = std::max(layout.widestLine, line.width);
      auto& spans = layout.runSpans.emplace_back();
      for (const PaneRun& run : line.runs)
        spans.push_back({run.x, run.x + std::accumulate(run.advances.begin(), run.advances.end(), 0)});
    }
  }
  for (const TextLine& line : DesignPaneLines(pane, windows1252)) layout.lineTexts.push_back(JoinedRuns(line));
  SelectObject(dc, old);
  ReleaseDC(pane, dc);
  return layout;
}

namespace {

// Its place at its form's DPI: the whole width of the form for alTop.
RECT PaneRect(TStaticText& text) {
  const TStaticTextSettings& settings = text.native().settings;
  const int dpi = text.Owner().native().dpi;
  TBounds b = settings.bounds;
  if (settings.align != TAlign::alTop)
    return {ScaleAt(dpi, b.left), ScaleAt(dpi, b.top), ScaleAt(dpi, b.left) + ScaleAt(dpi, b.width),
            ScaleAt(dpi, b.top) + ScaleAt(dpi, b.height)};
  RECT client{};
  GetClientRect(text.Owner().native().window, &client);
  return {0, 0, client.right, ScaleAt(dpi, b.height)};
}

// From 150 % the pane has its own font and edge; below, the form's font and
// the system's sunken edge (SS_SUNKEN, which the system shows as a static
// edge).
void SetFontAndEdge(TStaticText& text) {
  TStaticText::Native& native = text.native();
  TForm::Native& form = text.Owner().native();
  HFONT old = native.font;
  native.font = LineWidth(form.dpi) > 1
                    ? CreateScalableFormFont(ScaledFontHeight(text.Owner().Settings().font, form.dpi))
                    : nullptr;
  SendMessageW(native.window, WM_SETFONT, reinterpret_cast<WPARAM>(native.font ? native.font : form.font), FALSE);
  if (old) DeleteObject(old);
  const bool systemEdge = LineWidth(form.dpi) == 1;
  LONG_PTR style = GetWindowLongPtrW(native.window, GWL_STYLE), exStyle = GetWindowLongPtrW(native.window, GWL_EXSTYLE);
  SetWindowLongPtrW(native.window, GWL_STYLE, systemEdge ? style | SS_SUNKEN : style & ~static_cast<LONG_PTR>(SS_SUNKEN));
  SetWindowLongPtrW(native.window, GWL_EXSTYLE,
                    systemEdge ? exStyle | WS_EX_STATICEDGE : exStyle & ~static_cast<LONG_PTR>(WS_EX_STATICEDGE));
}

}  // namespace

void CreateControlWindow(TStaticText& text) {
  TStaticText::Native& native = text.native();
  TForm::Native& form = text.Owner().native();
  RECT r = PaneRect(text);
  // SS_LEFT: from the top left, wrapped at words, TABs to the next tab stop;
  // without SS_NOPREFIX, as the pane shows accelerator characters.
  native.window = CreateWindowExW(0, L"STATIC", Wide(text.Caption()).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, r.left,
                                  r.top, r.right - r.left, r.bottom - r.top, form.window,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(form.nextControlId++)), Instance(),
                                  nullptr);
  SetWindowLongPtrW(native.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&text));
  auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(native.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PaneProc)));
  if (!systemStaticProc) systemStaticProc = previous;
  SetFontAndEdge(text);
  SetWindowPos(native.window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void Rescale(TStaticText& text) {
  SetFontAndEdge(text);
  RECT r = PaneRect(text);
  SetWindowPos(text.native().window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  InvalidateRect(text.native().window, nullptr, TRUE);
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
  if (native_->font) DeleteObject(native_->font);
}

void TStaticText::SetCaption(std::string_view text) {
  if (text == caption_) return;  // the same text: no repaint, no flicker
  caption_.assign(text);
  if (native_->window) {
    SetWindowTextW(native_->window, Wide(text).c_str());
    AnnounceTextChange(native_->window);
    if (labelFor_ && labelFor_->native().window) AnnounceDescriptionChange(labelFor_->native().window);
  }
}
