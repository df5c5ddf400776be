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

}  // namespace quirandel_test
