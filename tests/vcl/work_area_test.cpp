// Where a window is kept on the screen's work area.
#include "vcl/common/work_area.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* what;
  // Each is left, top, width, height, so a right or bottom edge is a sum: kLaptop ends at 32 + 736
  // = 768.
  TBounds frame, area, kept;
};

// A 1366x768 laptop screen with a 32-pixel panel at the top.
constexpr TBounds kLaptop = {0, 32, 1366, 736};

// The third row's frame ends at 159 + 710 = 869, 101 below the area's 768, so its top becomes 159
// - 101 = 58. At 800 tall the same shift would give -32, above the area, so the top edge wins and
// it stays at 32. An area of no size leaves the frame alone.
const Case kCases[] = {
    {"whole on it: where it is", {295, 159, 400, 420}, kLaptop, {295, 159, 400, 420}},
    {"filling it exactly", {0, 32, 1366, 736}, kLaptop, {0, 32, 1366, 736}},
    {"below the bottom: up by as much", {295, 159, 690, 710}, kLaptop, {295, 58, 690, 710}},
    {"past the right: left by as much", {1200, 100, 300, 200}, kLaptop, {1066, 100, 300, 200}},
    {"under the panel: down to it", {40, 10, 300, 200}, kLaptop, {40, 32, 300, 200}},
    {"left of the screen: to its edge", {-50, 100, 300, 200}, kLaptop, {0, 100, 300, 200}},
    {"taller than it: its top at the top", {295, 159, 790, 800}, kLaptop, {295, 32, 790, 800}},
    {"larger both ways: top-left at top-left", {300, 300, 1400, 800}, kLaptop, {0, 32, 1400, 800}},
    {"on a second screen to the right", {2000, 900, 400, 400}, {1366, 0, 1920, 1080}, {2000, 680, 400, 400}},
    {"no work area known: where it is", {5000, 5000, 10, 10}, {0, 0, 0, 0}, {5000, 5000, 10, 10}},
};

TEST(WorkArea, KeepsAWindowWholeOnItMovingItTheLeast) {
  for (const Case& c : kCases) {
    TBounds kept = KeptOnWorkArea(c.frame, c.area);
    EXPECT_EQ(kept.left, c.kept.left) << c.what;
    EXPECT_EQ(kept.top, c.kept.top) << c.what;
    // Compared with the frame given, so a window larger than the area must be moved without being
    // shrunk.
    EXPECT_EQ(kept.width, c.frame.width) << c.what << ": the size is the window's";
    EXPECT_EQ(kept.height, c.frame.height) << c.what;
  }
}

}  // namespace
