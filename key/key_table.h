#pragma once

// The identification key: 49 couplets, compiled in, never changed.
// Texts are Windows-1252 bytes; the display converts them.

inline constexpr int kCoupletCount = 49;

// What an alternative leads to: the next couplet, or a species epithet.
struct Outcome {
  int next = 0;                    // couplet to go to; 0 when the outcome is a species
  const char* species = nullptr;   // epithet, such as "lesliei" or "optica var.rubra"

  constexpr bool IsSpecies() const { return species != nullptr; }
};

struct Couplet {
  const char* text1;
  Outcome outcome1;
  const char* text2;
  Outcome outcome2;
};

// nullptr when n is outside 1..49.
const Couplet* GetCouplet(int n);

// The outcome of alternative a (1 or 2) of couplet n; nullptr when either is out of range.
const Outcome* GetOutcome(int n, int a);
