#include "ui/main_window.h"

#include "ui/uAbout.h"

TForm1* Form1 = nullptr;

namespace {

using F = TForm1;

// In reading order: each statement, then the button that confirms it (which
// the statement labels for a screen reader), then the three below.
constexpr TControlRow<F> kControls[] = {
    //          name     field      left  top   w    h   align          tab order  caption  labels
    StaticText ("char1", &F::char1, { 16,  24, 241,  57}, TAlign::alNone, 0,         "",      &F::bc1),
    //          name     field      left  top   w    h   hint                  glyph   images  handler
    SpeedButton("bc1",   &F::bc1,   {264,  40,  23,  22}, "carattere corretto", "PLAY",  2, &F::bc1Click),
    StaticText ("char2", &F::char2, { 16,  88, 241,  57}, TAlign::alNone, 1,         "",      &F::bc2),
    SpeedButton("bc2",   &F::bc2,   {264, 104,  23,  22}, "carattere corretto", "PLAY",  2, &F::bc2Click),
    SpeedButton("start", &F::start, { 96, 168,  23,  22}, "Vai all'inizio",     "START", 2, &F::startClick),
    SpeedButton("close", &F::close, {128, 168,  23,  22}, "Esci dal programma", "STOP",  2, &F::closeClick),
    SpeedButton("help",  &F::help,  {160, 168,  23,  22}, "A proposito...",     "HELP",  2, &F::helpClick),
};

constexpr TStoredForm<F> kForm1 = {
    .settings = {.caption = "Quirandel By Pomeletto",
                 .left = 324, .top = 115, .clientWidth = 299, .clientHeight = 206,
                 .borderStyle = TBorderStyle::bsSingle,
                 .font = {"MS Sans Serif", -11},
                 .icon = "MAINICON",
                 .showHint = true},
    .controls = kControls,
    .onCreate = &F::FormCreate,
};

}  // namespace

TForm1::TForm1() : TForm(kForm1.settings) {
  Load(kForm1);
  // Registered after Load, since SetAlternativeText writes through char1 and char2, which have no
  // initial value of their own.
  SetKeyHost(this);
}

// Takes the host back so that the walk does not keep a pointer to a destroyed window.
TForm1::~TForm1() { SetKeyHost(nullptr); }

void TForm1::FormCreate(TObject*) { RestartKey(); }
void TForm1::bc1Click(TObject*) { ChooseAlternative(1); }
void TForm1::bc2Click(TObject*) { ChooseAlternative(2); }
void TForm1::startClick(TObject*) { RestartKey(); }
void TForm1::closeClick(TObject*) { Application->Terminate(); }
void TForm1::helpClick(TObject*) {
  // The text before the window shows: a screen reader reads it as it opens.
  Form2->StaticText1->SetCaption(AboutText);
  Form2->Show();
}

// Any number other than 1 lands in char2, so callers must pass only 1 or 2.
void TForm1::SetAlternativeText(int alternative, const char* text) {
  (alternative == 1 ? char1 : char2)->SetCaption(text);
}

void TForm1::ShowAnnouncement(const char* text, const char* title) {
  // The answer is dropped: OK and Cancel have the same effect here.
  Application->MessageBox(text, title, MB_OKCANCEL);
}
