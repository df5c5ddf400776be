#pragma once

// Walking the key: one walk for the whole program, reaching the screen only
// through the host that the main window supplies.

class KeyHost {
public:
  // alternative 1 fills the first text pane, 2 the second.
  virtual void SetAlternativeText(int alternative, const char* text) = 0;
  // A modal box with OK and Cancel; returns once dismissed, by any means.
  virtual void ShowAnnouncement(const char* text, const char* title) = 0;

protected:
  ~KeyHost() = default;
};

// The couplet on screen.
extern int currentCouplet;

// The host for the rest of the program's life; nullptr detaches it.
void SetKeyHost(KeyHost* host);

void ShowCouplet(int n);
void RestartKey();
void ChooseAlternative(int alternative);
void AnnounceSpecies(const char* epithet);
