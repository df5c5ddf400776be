// How the key's texts are written: the fixed wordings, where the negation is in capitals,
// the one accented byte, Italian's accents alone, and lengths that fit the main window's panes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "key/key_table.h"
#include "ui/uAbout.h"

namespace {

// Serves both as an expected wording and as a text read from the table; Name() labels a failure
// with its place and words.
struct Text {
  int couplet;
  int alternative;
  std::string text;

  std::string Name() const {
    return "couplet " + std::to_string(couplet) + ", text " + std::to_string(alternative) + ": " +
           text;
  }
};

// Goes by couplet, text 1 before text 2. GetCouplet is dereferenced unchecked, which relies on a
// couplet for each number from 1 to kCoupletCount.
std::vector<Text> EveryText() {
  std::vector<Text> texts;
  for (int n = 1; n <= kCoupletCount; ++n) {
    texts.push_back({n, 1, GetCouplet(n)->text1});
    texts.push_back({n, 2, GetCouplet(n)->text2});
  }
  return texts;
}

using Place = std::pair<int, int>;  // couplet, alternative

TEST(KeyTexts, FixedWordingsAreExact) {
  const Text fixed[] = {
      {1, 1, "Faccia superiore delle foglie verde, grigio-verde, verde-biancastro, verde-oliva, "
             "verde-porpora"},
      {1, 2, "faccia superiore non colorata come sopra indicato"},
      {2, 1, "Punti trasparenti presenti"},
      {2, 2, "Punti trasparenti mancanti"},
      {5, 2, "Linee rosse o brune assenti"},
      {13, 1, "Apici con piccoli punti rossi in rilievo"},
      {13, 2, "Non come indicato sopra"},
      {14, 2, "Finestra assente, fiore giallo"},
      {17, 2, "Non come indicato sopra"},
      {18, 1, "Apice delle foglie fortemente convesso"},
      {18, 2, "Apice delle foglie NON fortemente convesso"},
      {19, 1, "Finestra assente, fiore giallo"},
      {20, 1, "Punti trasparenti presenti"},
      {20, 2, "Punti trasparenti NON presenti"},
      {21, 2, "Non come indicato sopra"},
      {22, 1, "Finestra presente"},
      {22, 2, "Finestra assente"},
      {23, 1, "Apice delle foglie piano"},
      {23, 2, "Apice delle foglie leggermente convesso"},
      {24, 2, "Colore non come indicato sopra"},
      {25, 2, "Colore non come indicato sopra"},
      {26, 1, "Punti trasparenti presenti"},
      {26, 2, "Punti trasparenti NON presenti"},
      {27, 1, "Finestra presente"},
      {27, 2, "Finestra assente"},
      {28, 1, "Apice delle foglie piano"},
      {28, 2, "Non come indicato sopra"},
      {31, 1, "Linee rosse o brune assenti"},
      {32, 1, "Apice delle foglie piano"},
      {32, 2, "Apice delle foglie convesso"},
      {33, 2, "Non come indicato sopra"},
      {34, 1, "Apice delle foglie piano"},
      {34, 2, "Apice delle foglie convesso"},
      {36, 1, "Apice delle foglie fortemente convesso"},
      {36, 2, "Apice delle foglie NON fortemente convesso"},
      {37, 2, "Non come indicato sopra"},
      {39, 1, "Finestra presente"},
      {39, 2, "Finestra assente"},
      {42, 1, "Apici con piccoli punti rossi in rilievo"},
      {42, 2, "Non come indicato sopra"},
      {43, 1, "Apice delle foglie piano"},
      {43, 2, "Apice delle foglie leggermente convesso"},
      {46, 1, "Apice delle foglie piano"},
      {46, 2, "Apice delle foglie leggermente convesso"},
      {49, 1, "Finestra presente"},
      {49, 2, "Finestra assente"},
  };
  // The whole text is compared, so a changed blank or capital fails: couplets 20 and 26 say "NON
  // presenti" where couplet 2 says "mancanti".
  for (const Text& expected : fixed) {
    SCOPED_TRACE(expected.Name());
    const Couplet& couplet = *GetCouplet(expected.couplet);
    EXPECT_EQ(expected.alternative == 1 ? couplet.text1 : couplet.text2, expected.text);
  }
}

// The words of a text that are some spelling of "non".
std::vector<std::string> Negations(const std::string& text) {
  std::vector<std::string> found;
  std::string word;
  // The added blank ends a word that closes the text, which would otherwise still be in `word`
  // when the loop stops.
  for (char c : text + ' ') {
    // isalpha takes unsigned char values or EOF; the accented byte of couplet 8 may be negative as
    // a plain char.
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += c;
      continue;
    }
    // Whole words are compared, so one that merely begins with "non" is not counted.
    if (word == "NON" || word == "Non" || word == "non") found.push_back(word);
    word.clear();
  }
  return found;
}

// A text falls in one of three groups: in `capitals` it must hold exactly one "NON", in `ordinary`
// exactly one "Non" or "non", and in neither no negation at all. The sets share no place; with one
// in both, `ordinary` would win.
TEST(KeyTexts, NegationIsInCapitalsExactlyWhereItCarriesTheContrast) {
  const std::set<Place> capitals = {{3, 1},  {3, 2},  {6, 2},  {7, 1},  {7, 2},
                                    {18, 2}, {20, 2}, {26, 2}, {29, 2}, {36, 2}};
  // The catch-alls, and the two texts whose negation is an ordinary word.
  const std::set<Place> ordinary = {{1, 2},  {13, 2}, {16, 1}, {17, 2}, {21, 2}, {24, 2},
                                    {25, 2}, {28, 2}, {33, 2}, {37, 2}, {41, 2}, {42, 2}};
  for (const Text& t : EveryText()) {
    SCOPED_TRACE(t.Name());
    const Place place = {t.couplet, t.alternative};
    std::vector<std::string> expected;
    if (capitals.count(place)) expected = {"NON"};
    // The first letter tells the spelling: "Non come indicato sopra" opens with the word, while
    // "Colore non come indicato sopra" has it inside, in lower case.
    if (ordinary.count(place)) expected = {t.text[0] == 'N' ? "Non" : "non"};
    EXPECT_EQ(Negations(t.text), expected);
  }
}

TEST(KeyTexts, OnlyByteOutsideAsciiIsTheAccentOfCouplet8) {
  std::vector<Place> found;
  for (const Text& t : EveryText()) {
    for (char c : t.text) {
      if (static_cast<unsigned char>(c) >= 0x80) found.push_back({t.couplet, t.alternative});
    }
  }
  EXPECT_EQ(found, (std::vector<Place>{{8, 2}}));
  const std::string text = GetCouplet(8)->text2;
  EXPECT_NE(text.find("pi\xF9 "), std::string::npos) << "the Windows-1252 u with grave accent";
}

// What breaks Italian's accents in a Windows-1252 text: a byte outside ASCII that is not one of
// \xE0 \xE8 \xE9 \xEC \xF2 \xF9 (à è é ì ò ù), or one of them inside a word rather than at its
// end. Each fault as "0xFA at 19".
std::vector<std::string> AccentFaults(const std::string& text) {
  const std::string italian = "\xE0\xE8\xE9\xEC\xF2\xF9";
  auto isLetter = [](unsigned char c) { return c >= 0x80 || std::isalpha(c); };
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) continue;
    const bool atWordEnd = i + 1 == text.size() || !isLetter(static_cast<unsigned char>(text[i + 1]));
    if (italian.find(text[i]) == std::string::npos || !atWordEnd) {
      char fault[32];
      std::snprintf(fault, sizeof fault, "0x%02X at %zu", byte, i);
      faults.push_back(fault);
    }
  }
  return faults;
}

TEST(KeyTexts, AccentFaultsFindsWhatItalianDoesNotWrite) {
  const struct {
    const char* text;
    std::vector<std::string> faults;
  } cases[] = {
      {"Fessura profonda pi\xF9 di 8 mm", {}},
      {"\xE8 semplice, perch\xE9 citt\xE0.", {}},
      {"Fessura profonda pi\xFA di 8 mm", {"0xFA at 19"}},  // u with acute accent
      {"pi\xF9mero", {"0xF9 at 2"}},                        // inside a word
      {"pi\xC3\xB9", {"0xC3 at 2", "0xB9 at 3"}},           // UTF-8
      {"\xC8 semplice", {"0xC8 at 0"}},                     // capital E with grave accent
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AccentFaults(c.text), c.faults);
  }
}

// Everything the program shows in Italian: both statements of every couplet, the species'
// epithets, and the About text.
TEST(KeyTexts, UseOnlyItalianAccentsAtTheEndOfAWord) {
  std::vector<std::pair<std::string, std::string>> shown;  // name, text
  for (const Text& t : EveryText()) shown.push_back({t.Name(), t.text});
  for (int n = 1; n <= kCoupletCount; ++n) {
    for (int a : {1, 2}) {
      if (const char* species = GetOutcome(n, a)->species) shown.push_back({species, species});
    }
  }
  shown.push_back({"the About text", AboutText});
  for (const auto& [name, text] : shown) {
    SCOPED_TRACE(name);
    EXPECT_EQ(AccentFaults(text), std::vector<std::string>{});
  }
}

// Lengths keep every text whole in its pane; couplet 11's first text is the longest of all.
TEST(KeyTexts, FitTheirPanesAndStartWithACapital) {
  const std::string longest = GetCouplet(11)->text1;
  EXPECT_LE(longest.size(), 114u);
  for (const Text& t : EveryText()) {
    SCOPED_TRACE(t.Name());
    // The bound is met exactly by "Finestra assente", which has 16 characters.
    EXPECT_GE(t.text.size(), 16u);
    if (!(t.couplet == 11 && t.alternative == 1)) {
      // Strictly less, so a second text as long as couplet 11's first would fail too.
      EXPECT_LT(t.text.size(), longest.size());
    }
    for (char c : t.text) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "no control characters";
    EXPECT_TRUE(t.text.front() != ' ' && t.text.back() != ' ') << "no surrounding blanks";
    const bool lowerCase = t.couplet == 1 && t.alternative == 2;
    // Text 2 of couplet 1 is the one exception: "faccia superiore" starts in lower case.
    EXPECT_TRUE(lowerCase ? std::islower(static_cast<unsigned char>(t.text[0]))
                          : std::isupper(static_cast<unsigned char>(t.text[0])));
  }
}

}  // namespace
