#pragma once

// The FLTK backend's side of the form layer's classes.

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_Widget.H>

#include <memory>
#include <string>
#include <vector>

#include "vcl/common/glyph_colours.h"
#include "vcl/fltk/top_level_window.h"
#include "vcl/forms.h"

namespace fltk_backend {

// Opens the display for FLTK once, with no more round trips than it needs.
void OpenDisplay();

// The DPI the windows are laid out for: the desktop's at start, and each new
// one as the application takes it (TApplication's Rescale).
int Dpi();
void SetDpi(int dpi);

// Design pixels (96 DPI) to screen pixels.
int Scale(int designPixels);

// The sans face that stands in for the forms' font, and its pixel size.
Fl_Font FormFont();
// The face's pixel size for a form's font: at 96 DPI, which the panes' lines
// break by, and on this display.
int DesignFontSize(const TFont& font);
int FormFontSize(const TFont& font);

// The image, with the colour of its bottom-left pixel made transparent; a
// glyph's art with its colours mapped to the button's (GlyphColour).
std::unique_ptr<Fl_Pixmap> LoadTransparentPixmap(const char* name, const ButtonColours* mapped = nullptr);

// A glyph at the display's scale, in the colours in force: the art drawn
// for 150 %, or doubled for 200 %, where the scale is as large (the 100 %
// art below 150 %).
std::unique_ptr<Fl_Pixmap> LoadScaledPixmap(const std::string& name);
int ArtScalePercent();

// The width of drawn edges and bevels: round(scale) pixels.
int LineWidth();

// A push button's face and bevel, raised or pressed, in the colours in force.
void DrawButtonFace(int x, int y, int w, int h, bool down);

// Makes the window the active one: asks the window manager to, where one
// runs; otherwise moves the keyboard focus to it, as a manager would.
void Activate(Fl_Window& window);
bool IsActive(Fl_Window& window);

// Each window, control and open box placed, lettered and drawn again at the
// DPI now in force (SetDpi), each window keeping its top-left corner.
void RescaleApplication();
void Rescale(TForm& form);
void Rescale(TSpeedButton& button);
void Rescale(TStaticText& text);

// Every window drawn again in the colours now in force (SetColours), the
// glyphs mapped anew.
void RecolourApplication();
void Recolour(TSpeedButton& button);

class FormWindow : public TopLevelWindow {
public:
  FormWindow(TForm& form, int frameLeft, int frameTop, int w, int h, WindowRole role);

  int handle(int event) override;

  TForm& form;
  bool inputEnabled = true;
};

}  // namespace fltk_backend

struct TForm::Native {
  std::unique_ptr<fltk_backend::FormWindow> window;
  std::vector<std::unique_ptr<Fl_RGB_Image>> icons;  // at 32, 16 and 48 pixels
};

struct TStaticText::Native {
  Fl_Widget* widget = nullptr;  // owned by the form's window
  bool fullWidth = false;       // aligned to the top: as wide as the window
};

struct TSpeedButton::Native {
  Fl_Widget* widget = nullptr;  // owned by the form's window
  std::string glyphName;        // empty for none
  std::unique_ptr<Fl_Pixmap> glyph;
};

struct TApplication::Native {
  Fl_Window* activeBeforeBox = nullptr;
  Fl_Window* openBox = nullptr;
  int boxResult = 0;
};
