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

}  // namespace quirandel_test
