#pragma once

// The measurements of how long a change takes to be followed: times in
// milliseconds, reported as their median and maximum.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace quirandel_test {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline void Report(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-48s median %7.2f ms  max %7.2f ms  (%zu changes)\n", what, times[times.size() / 2], times.back(),
              times.size());
}

// How long each change took until the screen was seen to follow it, and how
// long the last look at the screen took of that.
struct Sightings {
  std::vector<double> seen, lastLook;

  // Looks from `start` until `shows` holds; false, and said, once `patience`
  // has passed without.
  template <class Shows>
  bool LookUntil(Shows shows, Clock::time_point start, Clock::duration patience) {
    while (true) {
      const Clock::time_point looked = Clock::now();
      if (shows()) {
        seen.push_back(Ms(Clock::now() - start));
        lastLook.push_back(Ms(Clock::now() - looked));
        return true;
      }
      if (Clock::now() - start > patience) {
        std::printf("change %zu: not seen in the new colours\n", seen.size() + 1);
        return false;
      }
    }
  }

  void ReportThem() const {
    Report("until both windows are seen in the colours", seen);
    Report("of which the last look at the screen took", lastLook);
  }
};

}  // namespace quirandel_test
