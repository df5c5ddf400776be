#pragma once

// Runs the real program, started as its entry point starts it, while the test
// acts as the person in front of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "key/key_table.h"
#include "ui/app.h"
#include "ui/main_window.h"
#include "ui/uAbout.h"
#include "vcl/common/text_encoding.h"
#include "vcl/testing.h"

namespace quirandel_test {

using namespace vcl::testing;

inline int RunProgram(const std::function<void()>& user) { return RunWithUser(RunQuirandel, user); }

inline std::string Utf8(const char* windows1252) { return Utf8FromWindows1252(windows1252); }

// Both panes show couplet n, as drawn on the screen.
inline bool ShowsCouplet(int n) {
  const Couplet* couplet = GetCouplet(n);
  return ShownText(*Form1->char1) == Utf8(couplet->text1) && ShownText(*Form1->char2) == Utf8(couplet->text2);
}

inline bool Shows(int n) { return Eventually([n] { return ShowsCouplet(n); }); }

inline bool BoxIsOpen() { return Eventually([] { return OpenMessageBox().has_value(); }); }
inline bool BoxIsClosed() { return Eventually([] { return !OpenMessageBox().has_value(); }); }

// Clicks the choose button of each alternative in turn, checking that each
// click leads where the key says.
inline void Choose(std::initializer_list<int> alternatives) {
  for (int alternative : alternatives) {
    const Outcome* outcome = GetOutcome(currentCouplet, alternative);
    ASSERT_NE(outcome, nullptr);
    Click(alternative == 1 ? *Form1->bc1 : *Form1->bc2);
    if (outcome->IsSpecies()) {
      ASSERT_TRUE(BoxIsOpen());
    } else {
      ASSERT_TRUE(Shows(outcome->next)) << "after alternative " << alternative;
    }
  }
}

// Whether a window stands on the work area as far as it can: whole on it, or,
// along a side where it is larger, from the work area's edge.
inline bool OnWorkArea(const ScreenRect& frame, const ScreenRect& work) {
  auto along = [](int start, int size, int workStart, int workSize) {
    return size > workSize ? start == workStart : start >= workStart && start + size <= workStart + workSize;
  };
  return along(frame.left, frame.width, work.left, work.width) && along(frame.top, frame.height, work.top, work.height);
}

// Empty (no width or no height) where they do not meet.
inline ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
  int left = std::max(a.left, b.left), top = std::max(a.top, b.top);
  int right = std::min(a.left + a.width, b.left + b.width), bottom = std::min(a.top + a.height, b.top + b.height);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// The smallest rectangle that holds both.
inline ScreenRect Bounds(const ScreenRect& a, const ScreenRect& b) {
  int left = std::min(a.left, b.left), top = std::min(a.top, b.top);
  int right = std::max(a.left + a.width, b.left + b.width), bottom = std::max(a.top + a.height, b.top + b.height);
  return {left, top, right - left, bottom - top};
}

inline std::string Described(const ScreenRect& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.left) + "," +
         std::to_string(r.top);
}

// Where a test's pictures go: the folder of its own that the test runner
// gives it (QUIRANDEL_OUTPUT_DIR), else the build's screenshots folder.
inline std::string ScreenshotPath(const std::string& name) {
  const char* own = std::getenv("QUIRANDEL_OUTPUT_DIR");
  std::string folder = own && *own ? own : QUIRANDEL_SCREENSHOT_DIR;
  std::filesystem::create_directories(folder);
  return folder + "/" + name + ".png";
}

}  // namespace quirandel_test
