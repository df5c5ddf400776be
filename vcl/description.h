#pragma once

#include <cstddef>
#include <span>

class TObject;
class TSpeedButton;
class TStaticText;

// A form's stored description: its settings and a constant table of its
// controls, created in table order, which is also the order a screen reader
// reads them in. Coordinates are 96-DPI design pixels.

struct TBounds {
  int left = 0, top = 0, width = 0, height = 0;
};

enum class TBorderStyle { bsSingle, bsToolWindow };
enum class TAlign { alNone, alTop };

struct TFont {
  const char* name;
  int height;  // negative: character height in design pixels, as the window system counts it
};

struct TFormSettings {
  const char* caption;
  int left, top;                   // on the screen
  int clientWidth, clientHeight;
  TBorderStyle borderStyle;
  TFont font;
  const char* icon;                // image name
  bool showHint;
};

struct TSpeedButtonSettings {
  TBounds bounds;
  const char* hint;
  const char* caption;
  const char* glyph;               // image name: NumGlyphs images side by side, normal one first
  int numGlyphs;
};

struct TStaticTextSettings {
  TBounds bounds;
  TAlign align;
  int tabOrder;                    // kept from the design; the panes never take the focus
  const char* caption;
};

template <class F>
struct TControlRow {
  const char* name = "";
  TSpeedButton* F::*button = nullptr;   // exactly one of button and text is set
  TStaticText* F::*text = nullptr;
  TBounds bounds{};
  const char* hint = "";
  const char* caption = "";
  const char* glyph = nullptr;
  int numGlyphs = 1;
  TAlign align = TAlign::alNone;
  int tabOrder = 0;
  void (F::*onClick)(TObject* sender) = nullptr;
  // A pane's: the button beside it that confirms what it says, which a screen
  // reader knows by the pane's text (its label and its description).
  TSpeedButton* F::*labels = nullptr;

  constexpr TSpeedButtonSettings ButtonSettings() const {
    return {bounds, hint, caption, glyph, numGlyphs};
  }
  constexpr TStaticTextSettings TextSettings() const { return {bounds, align, tabOrder, caption}; }
};

template <class F>
constexpr TControlRow<F> SpeedButton(const char* name, TSpeedButton* F::*field, TBounds bounds,
                                     const char* hint, const char* glyph, int numGlyphs,
                                     void (F::*onClick)(TObject*), const char* caption = "") {
  TControlRow<F> row{};
  row.name = name;
  row.button = field;
  row.bounds = bounds;
  row.hint = hint;
  row.caption = caption;
  row.glyph = glyph;
  row.numGlyphs = numGlyphs;
  row.onClick = onClick;
  return row;
}

template <class F>
constexpr TControlRow<F> StaticText(const char* name, TStaticText* F::*field, TBounds bounds,
                                    TAlign align, int tabOrder, const char* caption = "",
                                    TSpeedButton* F::*labels = nullptr) {
  TControlRow<F> row{};
  row.name = name;
  row.text = field;
  row.bounds = bounds;
  row.align = align;
  row.tabOrder = tabOrder;
  row.caption = caption;
  row.labels = labels;
  return row;
}

template <class F>
struct TStoredForm {
  TFormSettings settings;
  std::span<const TControlRow<F>> controls;
  void (F::*onCreate)(TObject* sender) = nullptr;
};
