// Two copies of the program at once: each walks its own key and ends on its own.
#include <gtest/gtest.h>

#include "vcl/testing.h"

namespace {

using namespace vcl::testing;

constexpr const char* kMain = "Quirandel By Pomeletto";
constexpr const char* kAnnouncement = "Lithops Identificato";

// A design point of the main window's client area, on the screen.
ScreenPoint At(const ScreenRect& client, int x, int y) { return {client.left + x, client.top + y}; }

// Clicks the first choice button `times` times; says whether an announcement opened only after the last.
bool AnnouncesAfter(ProgramProcess& program, const ScreenRect& client, int times) {
  for (int i = 1; i <= times; ++i) {
    Click(At(client, 264 + 11, 40 + 11));
    bool open = program.WaitForWindow(kAnnouncement, milliseconds(i == times ? 10000 : 300)).has_value();
    if (open != (i == times)) return false;
  }
  return true;
}

TEST(TwoInstances, EachWalksItsOwnKeyAndEndsOnItsOwn) {
  ProgramProcess first(QUIRANDEL_EXE);
  std::optional<ScreenRect> firstClient = first.WaitForWindow(kMain);
  ASSERT_TRUE(firstClient);
  // The second opens at the same place, in front of the first.
  ProgramProcess second(QUIRANDEL_EXE);
  std::optional<ScreenRect> secondClient = second.WaitForWindow(kMain);
  ASSERT_TRUE(secondClient);
  ASSERT_EQ(secondClient->left, firstClient->left);

  // 1 -> 2 -> 3 -> 4 -> localis in the second; the first shows nothing of it.
  ASSERT_TRUE(AnnouncesAfter(second, *secondClient, 4));
  EXPECT_FALSE(first.WaitForWindow(kAnnouncement, milliseconds(300)));
  second.RequestClose(kAnnouncement);
  ASSERT_TRUE(Eventually([&] { return !second.WaitForWindow(kAnnouncement, milliseconds(50)); }));
  second.RequestClose(kMain);
  EXPECT_EQ(second.WaitForExit(), std::optional<int>(0));

  // The first still runs, on couplet 1 of its own walk.
  EXPECT_FALSE(first.WaitForExit(milliseconds(200)));
  EXPECT_TRUE(AnnouncesAfter(first, *firstClient, 4));
  first.RequestClose(kAnnouncement);
  ASSERT_TRUE(Eventually([&] { return !first.WaitForWindow(kAnnouncement, milliseconds(50)); }));
  first.RequestClose(kMain);
  EXPECT_EQ(first.WaitForExit(), std::optional<int>(0));
}

}  // namespace
