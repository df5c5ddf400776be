#pragma once

#include "key/key_walk.h"
#include "vcl/forms.h"

// The main window: the current couplet's two texts, a button beside each to
// confirm it, and restart, quit and About below. It is the key walk's host.
class TForm1 : public TForm, private KeyHost {
public:
  TForm1();
  ~TForm1() override;

  TStaticText* char1;
  TStaticText* char2;
  TSpeedButton* bc1;
  TSpeedButton* bc2;
  TSpeedButton* start;
  TSpeedButton* close;
  TSpeedButton* help;

  void closeClick(TObject* Sender);
  void bc1Click(TObject* Sender);
  void bc2Click(TObject* Sender);
  void startClick(TObject* Sender);
  void FormCreate(TObject* Sender);
  void helpClick(TObject* Sender);

private:
  void SetAlternativeText(int alternative, const char* text) override;
  void ShowAnnouncement(const char* text, const char* title) override;
};

extern TForm1* Form1;
