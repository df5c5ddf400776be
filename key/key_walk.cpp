/*
 * Keeps the position in the key and moves it: a choice is looked up in the table, then either the
 * next couplet is shown or the species is announced and the walk returns to couplet 1. Without a
 * host the position still moves, but nothing is displayed.
 */
#include "key/key_walk.h"

#include <cstdio>

#include "key/key_table.h"

int currentCouplet = 1;

namespace {

KeyHost* host = nullptr;

}  // namespace

void SetKeyHost(KeyHost* newHost) { host = newHost; }

void ShowCouplet(int n) {
  currentCouplet = n;
  const Couplet* couplet = GetCouplet(n);
  if (host == nullptr || couplet == nullptr) return;
  host->SetAlternativeText(1, couplet->text1);
  host->SetAlternativeText(2, couplet->text2);
}

void RestartKey() { ShowCouplet(1); }

void ChooseAlternative(int alternative) {
  const Outcome* outcome = GetOutcome(currentCouplet, alternative);
  if (outcome == nullptr) return;
  if (outcome->IsSpecies()) {
    AnnounceSpecies(outcome->species);
  } else {
    ShowCouplet(outcome->next);
  }
}

void AnnounceSpecies(const char* epithet) {
  char buffer[100];
  // An epithet too long for the buffer is cut short, still terminated.
  std::snprintf(buffer, sizeof buffer, "Lithops Zandor %s", epithet);
  if (host != nullptr) host->ShowAnnouncement(buffer, "Lithops Identificato");
  // OK and Cancel alike end the identification: the grower starts over with the next plant.
  RestartKey();
}
