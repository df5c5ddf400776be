// How a pane lays out its text at any DPI but 96, where it draws the text itself.
#include <algorithm>
#include <climits>

#include "vcl/win32/native.h"

namespace {

using namespace win32_backend;

// A memory DC with the forms' bitmap face at 96 DPI selected.
class DesignCanvas {
public:
  explicit DesignCanvas(const TFont& font) : font_(CreateFormFont(font, 96)) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, font_);
  }
  ~DesignCanvas() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(font_);
  }
  DesignCanvas(const DesignCanvas&) = delete;
  DesignCanvas& operator=(const DesignCanvas&) = delete;

  HDC Dc() const { return dc_; }

private:
  HFONT font_;
  HDC dc_;
  HGDIOBJ old_;
};

int TextWidth(HDC dc, std::string_view windows1252) {
  std::wstring wide = Wide(windows1252);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  return static_cast<int>(size.cx);
}

// The lines of one paragraph where the system's static control breaks them.
// Its word wrap is not quite the sum of the words' widths, so it is asked
// how tall each longer start of the paragraph is: a word that makes it taller
// begins a line.
std::vector<std::string> SystemLineBreaks(HDC dc, std::string_view paragraph, int width) {
  auto heightOf = [&](std::string_view start) {
    std::wstring wide = Wide(start);
    RECT measured{0, 0, width, 0};
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &measured,
              DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS);
    return measured.bottom;
  };
  auto trimmed = [](std::string_view line) { return std::string(line.substr(0, line.find_last_not_of(" \t") + 1)); };
  std::vector<std::string> lines;
  std::size_t lineStart = 0;
  int height = -1;
  for (std::size_t word = paragraph.find_first_not_of(" \t"); word != std::string_view::npos;) {
    std::size_t wordEnd = std::min(paragraph.find_first_of(" \t", word), paragraph.size());
    int taller = heightOf(paragraph.substr(0, paragraph.find_first_not_of(' ', wordEnd)));
    if (height >= 0 && taller > height && word > lineStart) {
      lines.push_back(trimmed(paragraph.substr(lineStart, word - lineStart)));
      lineStart = word;
    }
    height = taller;
    word = paragraph.find_first_not_of(" \t", wordEnd);
  }
  lines.push_back(trimmed(paragraph.substr(lineStart)));
  return lines;
}

// The pane's width at 96 DPI, inside its sunken edge.
int DesignTextWidth(const TStaticText& text) {
  const bool fullWidth = text.native().settings.align == TAlign::alTop;
  return (fullWidth ? text.Owner().Settings().clientWidth : text.DesignBounds().width) - 2;
}

std::vector<TextLine> DesignLines(const DesignCanvas& canvas, const TStaticText& text, std::string_view windows1252) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(canvas.Dc(), &metrics);
  const int tabStop = 8 * metrics.tmAveCharWidth;
  const auto measure = [&canvas](std::string_view piece) { return TextWidth(canvas.Dc(), piece); };
  std::vector<TextLine> lines;
  for (std::size_t start = 0; start <= windows1252.size();) {
    std::size_t end = std::min(windows1252.find('\n', start), windows1252.size());
    for (const std::string& line : SystemLineBreaks(canvas.Dc(), windows1252.substr(start, end - start),
                                                    DesignTextWidth(text)))
      lines.push_back(LayOutLines(line, INT_MAX, {tabStop}, measure).front());
    start = end + 1;
  }
  return lines;
}

const TStaticText* PaneOf(HWND pane) {
  return reinterpret_cast<const TStaticText*>(GetWindowLongPtrW(pane, GWLP_USERDATA));
}

}  // namespace

namespace win32_backend {

void LoadDesignFace(const TFont& font) {
  // Above 108 DPI the system's bitmap face is the one drawn for 120 DPI,
  // whose smallest size is larger than the design's: its design size is in
  // the file drawn for 96 DPI, which is taken into this program alone. Once,
  // before any font of that face is made, as the font mapper remembers what
  // it has once matched.
  static const bool loaded = [&font] {
    const std::string_view name = font.name ? font.name : "";
    if (SystemDpi() == 96 || name != "MS Sans Serif") return false;
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring file = std::wstring(windows) + L"\\Fonts\\sserife.fon";
    return AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr) > 0;
  }();
  (void)loaded;
}

std::vector<TextLine> DesignPaneLines(HWND pane, std::string_view windows1252) {
  const TStaticText* text = PaneOf(pane);
  if (!text) return {};
  return DesignLines(DesignCanvas(text->Owner().Settings().font), *text, windows1252);
}

// The lines as they break at 96 DPI, each TAB's run from its scaled tab stop
// and its words one after the other in the pane's face, with that face's own
// spacing; a run that would overrun the pane, or come closer to the next tab
// stop than a TAB's clearance, is squeezed evenly to fit. The face is wider
// than in proportion at most sizes: unsqueezed, the About window's
// "Punti translucidi:" would end 0 to 3 pixels before its definition from
// 110 % up.
std::vector<PaneLine> ScaledPaneLines(HWND pane, HDC dc, std::string_view windows1252, int dpi) {
  const TStaticText* text = PaneOf(pane);
  if (!text) return {};
  RECT client{};
  GetClientRect(pane, &client);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int clearance = TabClearance(metrics.tmHeight);
  std::vector<PaneLine> lines;
  for (const TextLine& designLine : DesignLines(DesignCanvas(text->Owner().Settings().font), *text, windows1252)) {
    PaneLine& line = lines.emplace_back();
    for (std::size_t r = 0; r < designLine.runs.size(); ++r) {
      PaneRun& run = line.runs.emplace_back();
      run.text = Wide(designLine.runs[r].text);
      run.x = ScaleAt(dpi, designLine.runs[r].x);
      const int room =
          (r + 1 < designLine.runs.size() ? ScaleAt(dpi, designLine.runs[r + 1].x) - clearance : client.right) - run.x;
      // Where each character ends, in the face's own spacing.
      std::vector<INT> ends(run.text.size() + 1, 0);
      SIZE size{};
      GetTextExtentExPointW(dc, run.text.c_str(), static_cast<int>(run.text.size()), 0, nullptr, ends.data() + 1,
                            &size);
      const int natural = ends.back();
      for (INT& end : ends)
        if (natural > room) end = MulDiv(end, room, natural);
      for (std::size_t k = 0; k < run.text.size(); ++k) run.advances.push_back(ends[k + 1] - ends[k]);
      line.width = run.x + ends.back();
    }
  }
  return lines;
}

}  // namespace win32_backend
