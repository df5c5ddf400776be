// At any DPI a pane's lines break, and its TABs stand, where the system's
// static control puts them at 96 DPI: the pane's design lines are drawn here
// at the design size in the forms' bitmap face, the system's way and the
// pane's, and compared pixel by pixel; and at the DPI the test runs at, each
// text shows in as many lines as the system's control gives it at 96 DPI.
#include <windows.h>
#undef MessageBox  // the form layer's own

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "key/key_table.h"
#include "ui/app.h"
#include "ui/main_window.h"
#include "ui/uAbout.h"
#include "vcl/testing.h"
#include "vcl/win32/native.h"

namespace quirandel_test {
namespace {

using namespace vcl::testing;

// A white page in the forms' font at 96 DPI, on which text is drawn black.
class Page {
public:
  Page(const TFont& font, int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels_ = static_cast<const std::uint32_t*>(bits);
    font_ = win32_backend::CreateFormFont(font, 96);
    oldBitmap_ = SelectObject(dc_, bitmap_);
    oldFont_ = SelectObject(dc_, font_);
    RECT all{0, 0, width, height};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc_, TRANSPARENT);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    lineHeight_ = metrics.tmHeight;
  }
  ~Page() {
    SelectObject(dc_, oldFont_);
    SelectObject(dc_, oldBitmap_);
    DeleteObject(font_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }

  HDC Dc() const { return dc_; }
  int LineHeight() const { return lineHeight_; }
  // The first row that differs from the other page's, or -1.
  int FirstRowUnlike(const Page& other) const {
    GdiFlush();
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (pixels_[y * width_ + x] != other.pixels_[y * width_ + x]) return y;
    return -1;
  }

private:
  int width_, height_, lineHeight_ = 0;
  HDC dc_;
  HBITMAP bitmap_;
  HFONT font_;
  HGDIOBJ oldBitmap_, oldFont_;
  const std::uint32_t* pixels_ = nullptr;
};

// The pane's width inside its sunken edge at 96 DPI.
int DesignWidth(const TStaticText& pane) {
  const bool wholeForm = &pane == Form2->StaticText1;
  return (wholeForm ? pane.Owner().Settings().clientWidth : pane.DesignBounds().width) - 2;
}

int SystemLinesAtTheDesignSize(const TStaticText& pane, const char* windows1252) {
  Page page(pane.Owner().Settings().font, 1, 1);
  std::wstring wide = win32_backend::Wide(windows1252);
  RECT measured{0, 0, DesignWidth(pane), 0};
  DrawTextW(page.Dc(), wide.c_str(), static_cast<int>(wide.size()), &measured,
            DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS);
  return measured.bottom / page.LineHeight();
}

// Empty when the pane's lines draw as the system's static control draws the
// text at 96 DPI; otherwise the pane's lines, the first that differs marked.
std::string LinesUnlikeTheSystems(const TStaticText& pane, const char* windows1252) {
  HWND window = pane.native().window;
  const TFont& font = pane.Owner().Settings().font;
  const int width = DesignWidth(pane);
  Page system(font, width, 64 * 13), own(font, width, 64 * 13);
  std::wstring wide = win32_backend::Wide(windows1252);
  RECT area{0, 0, width, 64 * 13};
  DrawTextW(system.Dc(), wide.c_str(), static_cast<int>(wide.size()), &area, DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS);
  std::vector<TextLine> lines = win32_backend::DesignPaneLines(window, windows1252);
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (const TextRun& run : lines[i].runs) {
      std::wstring text = win32_backend::Wide(run.text);
      TextOutW(own.Dc(), run.x, static_cast<int>(i) * own.LineHeight(), text.c_str(), static_cast<int>(text.size()));
    }
  int row = own.FirstRowUnlike(system);
  if (row < 0) return "";
  std::ostringstream out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out << (static_cast<int>(i) == row / own.LineHeight() ? "> " : "  ");
    for (const TextRun& run : lines[i].runs) out << "[" << run.x << "]" << run.text;
    out << "\n";
  }
  return out.str();
}

TEST(PaneLines, BreakAsTheSystemsStaticTextAtTheDesignSize) {
  RunWithUser(RunQuirandel, [] {
    ShownText(*Form2->StaticText1);  // the About window's controls made
    for (int n = 1; n <= kCoupletCount; ++n) {
      for (const char* text : {GetCouplet(n)->text1, GetCouplet(n)->text2}) {
        EXPECT_EQ(LinesUnlikeTheSystems(*Form1->char1, text), "") << "couplet " << n;
      }
    }
    EXPECT_EQ(LinesUnlikeTheSystems(*Form2->StaticText1, Form2->StaticText1->Caption().data()), "");
  });
}

TEST(PaneLines, AreAsManyAtThisDpiAsAtTheDesignSize) {
  RunWithUser(RunQuirandel, [] {
    for (int n = 1; n <= kCoupletCount; ++n) {
      for (const char* text : {GetCouplet(n)->text1, GetCouplet(n)->text2}) {
        EXPECT_EQ(LayoutOf(*Form1->char1, text).lines, SystemLinesAtTheDesignSize(*Form1->char1, text)) << text;
      }
    }
    const char* about = Form2->StaticText1->Caption().data();
    EXPECT_EQ(LayoutOf(*Form2->StaticText1, about).lines, SystemLinesAtTheDesignSize(*Form2->StaticText1, about));
  });
}

}  // namespace
}  // namespace quirandel_test
