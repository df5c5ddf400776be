// How a pane lays out its text above 100 %, where it draws the text itself.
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
      lines.push_back(LayOutLines(line, INT_MAX, tabStop, measure).front());
    start = end + 1;
  }
  return lines;
}

const TStaticText* PaneOf(HWND pane) {
  return reinterpret_cast<const TStaticText*>(GetWindowLongPtrW(pane, GWLP_USERDATA));
}

}  // namespace

namespace win32_backend {

std::vector<TextLine> DesignPaneLines(HWND pane, std::string_view windows1252) {
  const TStaticText* text = PaneOf(pane);
  if (!text) return {};
  return DesignLines(DesignCanvas(text->Owner().Settings().font), *text, windows1252);
}

// Every character where it stands at 96 DPI, in proportion: the scalable
// face is a little wider than that at some sizes, and the line must still
// fit the pane as it does at 96 DPI.
std::vector<PaneLine> ScaledPaneLines(HWND pane, std::string_view windows1252, int dpi) {
  const TStaticText* text = PaneOf(pane);
  if (!text) return {};
  DesignCanvas canvas(text->Owner().Settings().font);
  std::vector<PaneLine> lines;
  for (const TextLine& designLine : DesignLines(canvas, *text, windows1252)) {
    PaneLine& line = lines.emplace_back();
    for (const TextRun& designRun : designLine.runs) {
      PaneRun& run = line.runs.emplace_back();
      run.text = Wide(designRun.text);
      std::vector<INT> ends(run.text.size());
      SIZE size{};
      GetTextExtentExPointW(canvas.Dc(), run.text.c_str(), static_cast<int>(run.text.size()), 0, nullptr,
                            ends.data(), &size);
      run.x = ScaleAt(dpi, designRun.x);
      int previous = run.x;
      for (INT end : ends) {
        const int scaledEnd = ScaleAt(dpi, designRun.x + end);
        run.advances.push_back(scaledEnd - previous);
        previous = scaledEnd;
      }
      line.width = previous;
    }
  }
  return lines;
}

}  // namespace win32_backend
