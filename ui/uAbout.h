#pragma once

#include "vcl/forms.h"

// The About window: where the key comes from, and five botanical terms.
// A modeless tool window, created hidden and only ever shown and hidden.
class TForm2 : public TForm {
public:
  TForm2();

  TStaticText* StaticText1;
  TSpeedButton* SpeedButton1;

  void SpeedButton1Click(TObject* Sender);
};

extern TForm2* Form2;

// Windows-1252, lines separated by single line feeds.
extern const char AboutText[];
