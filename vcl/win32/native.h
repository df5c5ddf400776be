#pragma once

// The Win32 backend's side of the form layer's classes.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The form layer's own TApplication::MessageBox, not the "A"/"W" macro.
#undef MessageBox

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/common/text_layout.h"
#include "vcl/forms.h"

namespace win32_backend {

// The window classes of the backend, registered once per process.
inline constexpr wchar_t kApplicationClass[] = L"QuirandelApplication";
inline constexpr wchar_t kFormClass[] = L"QuirandelForm";
inline constexpr wchar_t kSpeedButtonClass[] = L"QuirandelSpeedButton";
void RegisterWindowClasses();
LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
LRESULT CALLBACK SpeedButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

HINSTANCE Instance();

// The common controls, loaded at the first hint rather than at start: only the
// hints need them, and loading them was a tenth of the start-up time and of the
// memory under Wine. False when they cannot be loaded.
bool LoadCommonControls();

// The C++ object that a window of ours stands for: bound from CreateWindowEx's
// last argument in WM_NCCREATE, unbound in WM_NCDESTROY; nullptr before and after.
template <class T>
T* BoundObject(HWND window, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* object = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return object;
}

// The system's DPI, as the program starts; design pixels (96 DPI) to pixels
// at a DPI, and at the system's. A form keeps its own DPI (TForm::Native),
// which changes when it moves to a screen of another DPI.
int SystemDpi();
int ScaleAt(int dpi, int designPixels);
int Scale(int designPixels);

// The width of drawn edges and bevels at a DPI: round(scale).
int LineWidth(int dpi);

// A sunken or raised edge of `width` nested one-pixel lines, as the system
// draws the one-pixel edge: the top-left lines in one colour, the
// bottom-right in another. Returns the rectangle inside it.
RECT DrawEdgeLines(HDC dc, RECT r, int width, COLORREF topLeft, COLORREF bottomRight);

// The forms' font at a DPI; the caller owns it.
HFONT CreateFormFont(const TFont& font, int dpi);
// Makes the forms' bitmap face at its 96-DPI sizes available to this program
// whatever the system's DPI, so that lines break by the design's widths.
void LoadDesignFace(const TFont& font);
// Its height at a DPI, and its scalable twin ("Microsoft Sans Serif", of the
// same metrics) at a given height.
LONG ScaledFontHeight(const TFont& font, int dpi);
HFONT CreateScalableFormFont(LONG height);

// The program icon at the system's big or small icon size; shared, never freed.
HICON ProgramIcon(bool small);

// A window's answer to WM_GETICON when it shows the program icon. Our window
// classes carry that icon, which the system draws in the title bar and the task
// bar; answering WM_GETICON with it does what sending WM_SETICON at creation
// did, without Wine turning both icons into the X window's icon once more at
// each WM_SETICON (a twentieth of the start-up time under Wine).
LRESULT ProgramIconAnswer(WPARAM which);

// Windows-1252 to the "W" functions' UTF-16.
std::wstring Wide(std::string_view windows1252);

// Whether the user has turned high contrast on (SPI_GETHIGHCONTRAST): asked
// once, and again after the program forgets it, when the setting changes.
bool HighContrast();
void ForgetHighContrast();

// The first of a bitmap's side-by-side images, in the system's colours (its
// black, greys and white are the button's text, shadow, face and highlight;
// with high contrast on, all of it in the text pair: see
// vcl/common/glyph_colours.h), with its transparent colour (the bottom-left
// pixel) taken out: drawn as (screen AND mask) OR image.
struct Glyph {
  HBITMAP image = nullptr;  // transparent pixels black
  HBITMAP mask = nullptr;   // transparent pixels white, the rest black
  int width = 0, height = 0;

  Glyph() = default;
  Glyph(const Glyph&) = delete;
  Glyph& operator=(const Glyph&) = delete;
  ~Glyph();

  void Draw(HDC dc, int x, int y) const;
};
// At a DPI's scale: the art drawn for 150 % (resource NAME_150), or the
// 100 % art with every pixel doubled for 200 %, where the scale is as large;
// in the system's colours of the moment.
std::unique_ptr<Glyph> LoadGlyph(const char* name, int numGlyphs, int dpi);
// After the system's colours or high contrast changed: every form's glyphs
// made again in the new colours, and every window of the program drawn
// again at once, shown or hidden, the system's message box too.
void FollowSystemColours();

// A form's window, made with its controls' windows when first needed: when the
// form is first shown, or when the test driver looks at it. Until then a form
// is C++ objects only, so a form that the program creates at start but shows
// later (the About box) costs the start-up no window of the window system.
HWND FormWindow(TForm& form);
// How a pane lays out text in its client area with its own font: as the
// system's static control does at 96 DPI; at any other, as the pane draws it itself,
// with TABs at the design's columns (eight average characters of the forms'
// font, 40 pixels at 96 DPI) whatever face stands in.
struct PaneTextLayout {
  int lines = 0, lineHeight = 0, widestLine = 0;
  std::vector<std::string> lineTexts;  // Windows-1252, TAB between a line's runs
  struct RunSpan {
    int left = 0, right = 0;  // where a run starts, and where its last character ends
  };
  std::vector<std::vector<RunSpan>> runSpans;  // each line's
};
PaneTextLayout MeasurePaneText(HWND pane, std::string_view windows1252);
// The lines of text a pane shows at any DPI but 96, at the design size: where the
// system's static control breaks them at 96 DPI, each as runs from its tab stops.
std::vector<TextLine> DesignPaneLines(HWND pane, std::string_view windows1252);
// The same lines at a DPI, in the face selected in dc: each run from its
// scaled tab stop, its words in that face's own spacing, narrowed only where
// it would overrun the next tab stop or the pane.
struct PaneRun {
  int x = 0;
  std::wstring text;
  std::vector<INT> advances;
};
struct PaneLine {
  std::vector<PaneRun> runs;
  int width = 0;
};
std::vector<PaneLine> ScaledPaneLines(HWND pane, HDC dc, std::string_view windows1252, int dpi);

// A control's window, a child of its form's window (which must exist); and
// its place, font and art again at its form's DPI, once that has changed.
void CreateControlWindow(TStaticText& text);
void CreateControlWindow(TSpeedButton& button);
void Rescale(TStaticText& text);
void Rescale(TSpeedButton& button);
// Its glyph made again in the system's colours of the moment.
void Recolour(TSpeedButton& button);

// The form's tooltip window, created at the first hover over one of its
// buttons that has a hint; nullptr when the form shows no hints or the common
// controls are missing.
HWND HintWindow(TForm& form);

// Shows the system's message box, modal to the whole program.
int RunMessageBox(const std::wstring& text, const std::wstring& caption, UINT flags);

}  // namespace win32_backend

struct TForm::Native {
  HWND window = nullptr;  // made by FormWindow
  int dpi = 0;            // of the screen it is on, from when its window is made
  HFONT font = nullptr;
  HWND tooltip = nullptr;  // the hints of its buttons, from the first hover over one
  int nextControlId = 100;
};

struct TStaticText::Native {
  HWND window = nullptr;  // made with its form's window
  HFONT font = nullptr;   // its own from 150 %: the scalable face
  TStaticTextSettings settings;
  bool liveRegion = false;  // marked as one for screen readers (once one has asked)
};

struct TSpeedButton::Native {
  HWND window = nullptr;  // made with its form's window
  TSpeedButtonSettings settings;
  std::unique_ptr<win32_backend::Glyph> glyph;
  std::wstring caption;
  std::wstring hint;      // empty when the form shows no hints
  bool hintTool = false;  // its hint's tool is added to the form's tooltip (at the first hover)
  bool held = false;      // the left button went down on it and is not yet released
  bool down = false;      // drawn pressed: held, and the pointer is over it
};

struct TApplication::Native {
  HWND window = nullptr;  // hidden owner of the forms: the task bar's title and icon
  HWND lastActive = nullptr;
};
