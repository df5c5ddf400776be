#pragma once

// The measurements of how long a change takes to be followed: times in
// milliseconds, reported as their median, quartiles and maximum (bench/run
// reads these lines).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace quirandel_test {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline void Report(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const std::size_t n = times.size();
  std::printf("%-48s median %7.2f ms  IQR %7.2f-%-7.2f ms  max %7.2f ms  (%zu changes)\n", what, times[n / 2],
              times[n / 4], times[3 * n / 4], times.back(), n);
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
