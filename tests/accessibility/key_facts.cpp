// Prints the key and the About text for the accessibility tests, which walk
// the program through its accessible tree and compare what it says with this.
// Every text is in hexadecimal Windows-1252, as the program holds it:
//   C <n> <text1> <outcome1> <text2> <outcome2>   outcome: G<next> or S<epithet>
//   A <about text>
#include <cstdio>
#include <string_view>

#include "key/key_table.h"
#include "ui/uAbout.h"

namespace {

void PrintHex(std::string_view text) {
  std::putchar(' ');
  for (unsigned char c : text) std::printf("%02x", c);
}

void PrintOutcome(const Outcome& outcome) {
  if (outcome.IsSpecies()) {
    std::printf(" S");
    PrintHex(outcome.species);
  } else {
    std::printf(" G %d", outcome.next);
  }
}

}  // namespace

int main() {
  for (int n = 1; n <= kCoupletCount; ++n) {
    const Couplet& couplet = *GetCouplet(n);
    std::printf("C %d", n);
    PrintHex(couplet.text1);
    PrintOutcome(couplet.outcome1);
    PrintHex(couplet.text2);
    PrintOutcome(couplet.outcome2);
    std::putchar('\n');
  }
  std::printf("A");
  PrintHex(AboutText);
  std::putchar('\n');
}
