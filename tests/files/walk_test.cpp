// The built program as a person uses it, from start to quit: the key walked
// to a species, the announcement dismissed, the About window opened and
// closed, the quit button. Run under a watcher (nothing_written_test.py, and
// under Wine wine_nothing_written_test.py) that looks at what the program
// wrote meanwhile; on its own it checks that the walk really happened. Under
// Wine, a bare window opened and closed is what Wine itself writes for any
// program: the measure the program is held to.
#include <gtest/gtest.h>

#include "key/key_table.h"
#include "vcl/testing.h"

namespace {

using namespace vcl::testing;

constexpr const char* kMainTitle = "Quirandel By Pomeletto";
constexpr const char* kBoxTitle = "Lithops Identificato";
constexpr const char* kAboutTitle = "A proposito...";

// A button's centre from its designed rectangle: the tests' screens are at
// 96 DPI, where design pixels are the screen's.
ScreenPoint Centre(const ScreenRect& client, int left, int top, int width, int height) {
  return {client.left + left + width / 2, client.top + top + height / 2};
}

TEST(Walk, KeyToSpeciesAboutAndQuit) {
  ProgramProcess program(QUIRANDEL_EXE);
  std::optional<ScreenRect> main = program.WaitForWindow(kMainTitle);
  ASSERT_TRUE(main);
  // Always the first alternative, from couplet 1 to the species it names.
  int couplet = 1;
  for (const Outcome* outcome = GetOutcome(couplet, 1);; outcome = GetOutcome(couplet, 1)) {
    ASSERT_NE(outcome, nullptr);
    Click(Centre(*main, 264, 40, 23, 22));
    if (outcome->IsSpecies()) break;
    couplet = outcome->next;
  }
  ASSERT_TRUE(program.WaitForWindow(kBoxTitle)) << "no announcement after couplet " << couplet;
  program.RequestClose(kBoxTitle);
  Click(Centre(*main, 160, 168, 23, 22));  // About
  std::optional<ScreenRect> about = program.WaitForWindow(kAboutTitle);
  ASSERT_TRUE(about);
  Click(Centre(*about, 151, 352, 81, 33));  // its OK
  Click(Centre(*main, 128, 168, 23, 22));   // quit
  EXPECT_EQ(program.WaitForExit(), std::optional<int>(0));
}

#ifdef QUIRANDEL_BARE_EXE
TEST(Walk, BareWindowOpenedAndClosed) {
  ProgramProcess bare(QUIRANDEL_BARE_EXE);
  ASSERT_TRUE(bare.WaitForWindow(kMainTitle));
  bare.RequestClose(kMainTitle);
  EXPECT_EQ(bare.WaitForExit(), std::optional<int>(0));
}
#endif

}  // namespace
