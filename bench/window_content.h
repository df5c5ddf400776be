#pragma once

// What every baseline window shows: the main window at start, couplet 1 in
// the two sunken panes beside its two buttons, and the three buttons below.
// Coordinates are the main window's client pixels at 96 DPI.

namespace bench {

struct Box {
  int left, top, width, height;
};

inline constexpr const char* kCaption = "Quirandel By Pomeletto";
inline constexpr int kLeft = 324, kTop = 115;
inline constexpr int kClientWidth = 299, kClientHeight = 206;

inline constexpr const char* kTexts[2] = {
    "Faccia superiore delle foglie verde, grigio-verde, verde-biancastro, verde-oliva, verde-porpora",
    "faccia superiore non colorata come sopra indicato",
};
inline constexpr Box kPanes[2] = {{16, 24, 241, 57}, {16, 88, 241, 57}};

inline constexpr Box kButtons[5] = {
    {264, 40, 23, 22}, {264, 104, 23, 22}, {96, 168, 23, 22}, {128, 168, 23, 22}, {160, 168, 23, 22},
};
// Short captions stand in for the glyphs.
inline constexpr const char* kButtonCaptions[5] = {">", ">", "|<", "X", "?"};

// The button-face grey.
inline constexpr unsigned char kFaceRed = 0xC0, kFaceGreen = 0xC0, kFaceBlue = 0xC0;

}  // namespace bench
