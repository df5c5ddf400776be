#pragma once

// The system's colours as the Windows tests set and expect them: a scheme of
// the colours the program draws in, and the windows checked in it by their
// pixels (../ui/drawn_colours.h), the text unsmoothed.
#include <windows.h>
#undef MessageBox  // the form layer's own

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "../ui/drawn_colours.h"

namespace quirandel_test {

// A contrast scheme: white text on a black face, every 3D colour its own.
// The same as colour_tests_from_the_prefix states in tests/wine/CMakeLists.txt.
struct Scheme {
  std::uint32_t face, text, windowText, shadow, highlight, light, darkShadow;
};
constexpr Scheme kContrast{0x000000, 0xFFFFFF, 0xFFFFFF, 0x00A000, 0xFFFF00, 0x0000FF, 0xFF00FF};

inline COLORREF Ref(std::uint32_t rgb) { return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); }
inline std::uint32_t Rgb(COLORREF c) { return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

inline const int kElements[] = {COLOR_BTNFACE,      COLOR_BTNTEXT, COLOR_WINDOWTEXT, COLOR_BTNSHADOW,
                                COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT, COLOR_3DDKSHADOW};

// What the system states now, in the order of kElements.
inline Scheme SystemScheme() {
  std::uint32_t c[7];
  for (int i = 0; i < 7; ++i) c[i] = Rgb(GetSysColor(kElements[i]));
  return {c[0], c[1], c[2], c[3], c[4], c[5], c[6]};
}

// As the user's settings do: the system sends every window WM_SYSCOLORCHANGE
// before this returns.
inline bool SetScheme(const Scheme& s) {
  const COLORREF values[] = {Ref(s.face),      Ref(s.text),  Ref(s.windowText), Ref(s.shadow),
                             Ref(s.highlight), Ref(s.light), Ref(s.darkShadow)};
  return SetSysColors(7, kElements, values) != FALSE;
}

inline DrawnColours Drawn(const Scheme& s) {
  return {s.face, s.shadow, s.highlight, s.darkShadow,
          {s.text, s.shadow, s.face, s.highlight, Rgb(GetSysColor(COLOR_GRAYTEXT)), false}};
}

// The text in `r`: the window text's colour on the face, and nothing else.
inline TextCheck TextIn(const Scheme& s) {
  return [s](const ScreenRect& r, const std::string& name, std::string& amiss) {
    const std::vector<std::uint32_t> pixels = ScreenPixels(r);
    if (std::set<std::uint32_t>(pixels.begin(), pixels.end()) != std::set<std::uint32_t>{s.face, s.windowText})
      amiss += name + "'s text; ";
  };
}

inline bool MainWindowIn(const Scheme& s, std::string& amiss) { return MainWindowDrawnIn(Drawn(s), TextIn(s), amiss); }

inline bool AboutWindowIn(const Scheme& s, std::string& amiss) {
  return AboutWindowDrawnIn(Drawn(s), TextIn(s), amiss);
}

}  // namespace quirandel_test
