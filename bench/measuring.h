#pragma once

// What the measuring programs (firstpaint, choicetime, rescaletime) share:
// the clock, the program started quiet, and the quantiles of what they measured.

#include <X11/Xlib.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

// Milliseconds on the monotonic clock.
inline double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The program measured, started with its output to /dev/null and without
// our X connection; -1 where it cannot be.
inline pid_t StartQuiet(Display* display, char** program) {
  pid_t child = fork();
  if (child == 0) {
    close(ConnectionNumber(display));
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execvp(program[0], program);
    _exit(127);
  }
  return child;
}

// The q-quantile (0.5 the median), interpolated between neighbours.
inline double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  double at = q * static_cast<double>(values.size() - 1);
  auto low = static_cast<std::size_t>(at);
  std::size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

}  // namespace bench
