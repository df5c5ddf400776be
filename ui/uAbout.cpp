#include "ui/uAbout.h"

TForm2* Form2 = nullptr;

namespace {

using F = TForm2;

constexpr TControlRow<F> kControls[] = {
    //          name            field             left  top   w    h   align          tab order  caption
    StaticText ("StaticText1",  &F::StaticText1,  {  0,   0, 388, 345}, TAlign::alTop, 0,        "sssss"),
    //          name            field             left  top   w    h   hint  glyph  images  handler                 caption
    SpeedButton("SpeedButton1", &F::SpeedButton1, {151, 352,  81,  33}, "",   "OK",  1,      &F::SpeedButton1Click, "OK"),
};

constexpr TStoredForm<F> kForm2 = {
    .settings = {.caption = "A proposito...",
                 .left = 295, .top = 159, .clientWidth = 388, .clientHeight = 389,
                 .borderStyle = TBorderStyle::bsToolWindow,
                 .font = {"MS Sans Serif", -11},
                 .icon = "MAINICON",
                 .showHint = false},
    .controls = kControls,
};

}  // namespace

TForm2::TForm2() : TForm(kForm2.settings) { Load(kForm2); }

void TForm2::SpeedButton1Click(TObject*) { Form2->Hide(); }
