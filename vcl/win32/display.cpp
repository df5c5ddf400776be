// Screen facts the Win32 backend shares: classes, scale, font, icon, glyphs.

#include <vector>

#include "vcl/common/glyph_colours.h"
#include "vcl/common/text_encoding.h"
#include "vcl/win32/native.h"

#include <commctrl.h>

namespace win32_backend {

// Supplies the backend's window classes, DPI scaling, fonts, program icon and button glyphs. Class
// registration, the common controls' load and the system DPI are each worked out once and kept in
// function statics for the life of the process. High contrast is also cached, but only until
// ForgetHighContrast, which has to run before glyphs are loaded again after that setting changes.
// LoadGlyph picks art by ScaleAt, recolours it from the system colours and builds the image and
// mask pair that Glyph::Draw later combines.
HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

void RegisterWindowClasses() {
  static const bool registered = [] {
    // One structure serves all three registrations, so each class inherits whatever the previous
    // one set. The order matters: the form adds a background brush, and the speed button must then
    // clear both that and the icons.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hIcon = ProgramIcon(false);
    wc.hIconSm = ProgramIcon(true);

    wc.lpfnWndProc = ApplicationProc;
    wc.lpszClassName = kApplicationClass;
    RegisterClassExW(&wc);

    wc.lpfnWndProc = FormProc;
    // A class brush may be a system colour index plus one, which keeps index 0 distinct from a
    // null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kFormClass;
    RegisterClassExW(&wc);

    wc.lpfnWndProc = SpeedButtonProc;
    wc.hIcon = wc.hIconSm = nullptr;
    wc.hbrBackground = nullptr;  // it paints every pixel itself
    wc.lpszClassName = kSpeedButtonClass;
    RegisterClassExW(&wc);
    return true;
  }();
  (void)registered;
}

// A failure is remembered as well as a success, so a later call does not try again. The library is
// not freed, since the window classes it registers run its code.
bool LoadCommonControls() {
  static const bool loaded = [] {
    using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    HMODULE module = LoadLibraryW(L"comctl32.dll");
    if (!module) return false;
    // Through void (*)(): the function type that converts to any other without a warning.
    FARPROC address = GetProcAddress(module, "InitCommonControlsEx");
    auto init = reinterpret_cast<Init>(reinterpret_cast<void (*)()>(address));
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};  // the tooltip's class
    return init && init(&controls);
  }();
  return loaded;
}

int SystemDpi() {
  static const int dpi = [] {
    HDC screen = GetDC(nullptr);
    int value = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return value > 0 ? value : 96;
  }();
  return dpi;
}

// MulDiv rounds to the nearest pixel through a 64-bit product: 5 design pixels at 120 DPI are
// 6.25, giving 6, and at 144 DPI 7.5, giving 8.
int ScaleAt(int dpi, int designPixels) { return MulDiv(designPixels, dpi, 96); }

int Scale(int designPixels) { return ScaleAt(SystemDpi(), designPixels); }

// Adding half of 96 before the integer division rounds to nearest: 120 DPI gives 168 / 96 = 1, 144
// gives 2, 240 gives 3.
int LineWidth(int dpi) { return (dpi + 48) / 96; }

RECT DrawEdgeLines(HDC dc, RECT r, int width, COLORREF topLeft, COLORREF bottomRight) {
  for (int i = 0; i < width; ++i) {
    // The top and left lines stop one pixel short, so the top-right and bottom-left corners take
    // the bottom-right colour.
    RECT top{r.left, r.top, r.right - 1, r.top + 1}, left{r.left, r.top, r.left + 1, r.bottom - 1};
    RECT bottom{r.left, r.bottom - 1, r.right, r.bottom}, right{r.right - 1, r.top, r.right, r.bottom};
    SetBkColor(dc, topLeft);
    // With no text, ETO_OPAQUE just fills the rectangle with the background colour, so no brush
    // has to be made. The DC is left with its background colour changed.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &top, nullptr, 0, nullptr);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &left, nullptr, 0, nullptr);
    SetBkColor(dc, bottomRight);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &bottom, nullptr, 0, nullptr);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &right, nullptr, 0, nullptr);
    // Each pass moves one pixel inwards: a width of 2 on (0, 0, 10, 10) returns (2, 2, 8, 8).
    InflateRect(&r, -1, -1);
  }
  return r;
}

namespace {

HFONT CreateFace(const std::wstring& face, LONG height) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // Copies at most 31 characters and adds no terminator; the zeroed structure provides it.
  face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

// The height of the characters the font really has (its cell less the
// leading above them): a bitmap face has a few sizes only.
LONG CharacterHeight(HFONT font) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return metrics.tmHeight - metrics.tmInternalLeading;
}

}  // namespace

// GDI reads a negative height as character height and a positive one as cell height, so the sign
// is kept. A height of -11 at 120 DPI is 1320 / 96 = 13.75, giving -13, where ScaleAt would give
// -14.
LONG ScaledFontHeight(const TFont& font, int dpi) {
  // Rounded down: a face grows a little more than in proportion when hinted
  // at a larger size, and a line that fits the design width must fit the
  // scaled one.
  return font.height < 0 ? -(-font.height * dpi / 96) : font.height * dpi / 96;
}

HFONT CreateScalableFormFont(LONG height) { return CreateFace(L"Microsoft Sans Serif", height); }

HFONT CreateFormFont(const TFont& font, int dpi) {
  LoadDesignFace(font);
  LONG height = ScaledFontHeight(font, dpi);
  HFONT bitmapFace = CreateFace(Wide(font.name ? font.name : ""), height);
  // Only a negative height can be compared with CharacterHeight, which excludes the internal
  // leading; zero or positive heights keep the first font unmeasured.
  if (height >= 0 || !bitmapFace || CharacterHeight(bitmapFace) == -height) return bitmapFace;
  // Where the bitmap face has no size for the scaled height, its scalable
  // twin of the same metrics, rather than a smaller size.
  DeleteObject(bitmapFace);
  return CreateScalableFormFont(height);
}

HICON ProgramIcon(bool small) {
  int size = GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON);
  return static_cast<HICON>(LoadImageW(Instance(), L"MAINICON", IMAGE_ICON, size, size, LR_SHARED));
}

LRESULT ProgramIconAnswer(WPARAM which) {
  return reinterpret_cast<LRESULT>(ProgramIcon(which != ICON_BIG));  // ICON_SMALL or ICON_SMALL2
}

std::wstring Wide(std::string_view windows1252) {
  std::u16string utf16 = Utf16FromWindows1252(windows1252);
  return std::wstring(utf16.begin(), utf16.end());
}

Glyph::~Glyph() {
  if (image) DeleteObject(image);
  if (mask) DeleteObject(mask);
}

// The mask must go first: AND blackens the opaque pixels and keeps the screen under the white
// ones, then OR adds the image, whose black transparent pixels change nothing. The old bitmap is
// selected back so that the glyph's own are free to be deleted.
void Glyph::Draw(HDC dc, int x, int y) const {
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, mask);
  BitBlt(dc, x, y, width, height, memory, 0, 0, SRCAND);
  SelectObject(memory, image);
  BitBlt(dc, x, y, width, height, memory, 0, 0, SRCPAINT);
  SelectObject(memory, old);
  DeleteDC(memory);
}

namespace {

BITMAPINFO TopDown32(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height puts the top row first. At 32 bits rows need no padding, so pixel (x, y) is
  // at y * width + x.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

HBITMAP Bitmap32(int width, int height, const std::vector<DWORD>& pixels) {
  BITMAPINFO info = TopDown32(width, height);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) CopyMemory(bits, pixels.data(), pixels.size() * sizeof(DWORD));
  return bitmap;
}

// A COLORREF keeps red in its low byte, a 32-bit DIB pixel keeps blue there: red 0x0000FF becomes
// 0xFF0000.
std::uint32_t Rgb(COLORREF colour) { return GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour); }

// No means not asked yet, rather than off.
enum class Known { No, Off, On } highContrast = Known::No;

ButtonColours SystemButtonColours() {
  ButtonColours colours;
  colours.text = Rgb(GetSysColor(COLOR_BTNTEXT));
  colours.shadow = Rgb(GetSysColor(COLOR_BTNSHADOW));
  colours.face = Rgb(GetSysColor(COLOR_BTNFACE));
  colours.highlight = Rgb(GetSysColor(COLOR_BTNHIGHLIGHT));
  colours.grayText = Rgb(GetSysColor(COLOR_GRAYTEXT));
  colours.highContrast = HighContrast();
  return colours;
}

}  // namespace

bool HighContrast() {
  if (highContrast == Known::No) {
    HIGHCONTRASTW state{};
    state.cbSize = sizeof state;
    const bool on =
        SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof state, &state, 0) && (state.dwFlags & HCF_HIGHCONTRASTON);
    highContrast = on ? Known::On : Known::Off;
  }
  return highContrast == Known::On;
}

void ForgetHighContrast() { highContrast = Known::No; }

std::unique_ptr<Glyph> LoadGlyph(const char* name, int numGlyphs, int dpi) {
  if (!name || !*name) return nullptr;
  // 120 DPI gives 125 and uses the 100 % art, 144 gives 150, 168 gives 175 and still uses the 150
  // % art, 192 gives 200.
  const int percent = ScaleAt(dpi, 100) >= 200 ? 200 : ScaleAt(dpi, 100) >= 150 ? 150 : 100;
  HBITMAP source = nullptr;
  if (percent == 150)
    source = static_cast<HBITMAP>(
        LoadImageW(Instance(), (Wide(name) + L"_150").c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  // Also reached when the 150 % art is missing; the plain art is then drawn undoubled.
  if (!source)
    source = static_cast<HBITMAP>(LoadImageW(Instance(), Wide(name).c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!source) return nullptr;
  BITMAP facts{};
  GetObjectW(source, sizeof facts, &facts);
  const int fullWidth = facts.bmWidth, height = facts.bmHeight;
  std::vector<DWORD> pixels(static_cast<std::size_t>(fullWidth) * height);
  BITMAPINFO info = TopDown32(fullWidth, height);
  HDC screen = GetDC(nullptr);
  int rows = GetDIBits(screen, source, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(source);
  if (rows != height) return nullptr;

  const int zoom = percent == 200 ? 2 : 1;  // whole pixels only
  auto glyph = std::make_unique<Glyph>();
  // A strip 64 pixels wide with 4 images gives 16; a count of zero or less is taken as one image.
  const int width = fullWidth / (numGlyphs > 0 ? numGlyphs : 1);
  glyph->width = width * zoom;
  glyph->height = height * zoom;
  const DWORD transparent = pixels[static_cast<std::size_t>(height - 1) * fullWidth] & 0xFFFFFF;
  const ButtonColours system = SystemButtonColours();
  std::vector<DWORD> image, mask;
  for (int y = 0; y < glyph->height; ++y) {
    for (int x = 0; x < glyph->width; ++x) {
      // At zoom 2, columns 0 and 1 both read source column 0. The top byte is dropped so that only
      // colour is compared, and the test for transparency uses the art's own colour, before
      // GlyphColour replaces it.
      DWORD p = pixels[static_cast<std::size_t>(y / zoom) * fullWidth + x / zoom] & 0xFFFFFF;
      bool clear = p == transparent;
      image.push_back(clear ? 0 : GlyphColour(p, system));
      mask.push_back(clear ? 0xFFFFFF : 0);
    }
  }
  glyph->image = Bitmap32(glyph->width, glyph->height, image);
  glyph->mask = Bitmap32(glyph->width, glyph->height, mask);
  return glyph;
}

}  // namespace win32_backend
