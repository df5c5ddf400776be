// choicetime: how long one choice takes to show: from the release of a
// choose button, sent through the window system (XTest), to the last pixel of
// both text panes repainted, read back from the screen.
//
//   choicetime [--choices N] [--client WxH] -- PROGRAM [ARGS...]
//
// It starts the program and takes its window (the first top-level window of
// at least 100 x 100 pixels that is mapped). The client area, WxH at 96 DPI,
// lies in the window's middle above an equal border (a frame that Wine draws
// itself; none on X11). The program walks 1 -> 17 -> 24 -> 25 -> 26 -> 27 and
// back to 1 with the restart button, once slowly, to learn the panes' pixels
// after each step, then again and again. Each choice: the pointer onto the
// button, pressed, the window quiet; then the clock starts, the button is
// released, and after each batch of damage (DAMAGE extension) the panes are
// read back (GetImage) until they show the next couplet whole.
//
// Prints one line of key=value pairs, times in milliseconds:
//   choices median_ms q1_ms q3_ms max_ms

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "measuring.h"

namespace {

using bench::NowMs;
using bench::Quantile;

int IgnoreError(Display*, XErrorEvent*) { return 0; }

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "choicetime: %s\n", what);
  std::exit(1);
}

struct Point {
  int x, y;
};

// The main window's buttons and panes in design pixels (ui/main_window.cpp).
constexpr Point kChoice1{264 + 11, 40 + 11}, kChoice2{264 + 11, 104 + 11}, kRestart{96 + 11, 168 + 11};
constexpr int kPanesLeft = 16, kPanesTop = 24, kPanesWidth = 241, kPanesHeight = 88 + 57 - 24;

struct Step {
  Point button;
  bool choice;
};
// 1 -> 17 -> 24 -> 25 -> 26 -> 27, restart: no announcement on the way.
constexpr Step kWalk[] = {{kChoice2, true}, {kChoice2, true}, {kChoice2, true},
                          {kChoice1, true}, {kChoice1, true}, {kRestart, false}};

class ProgramWindow {
public:
  ProgramWindow(Display* display, int damageEvent) : display_(display), damageEvent_(damageEvent) {}

  // Waits for the program's window to be mapped.
  void Find(double timeoutMs) {
    double deadline = NowMs() + timeoutMs;
    while (!window_) {
      if (!Next(deadline)) Fail("no window was mapped");
      if (event_.type != MapNotify || event_.xmap.override_redirect) continue;
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(display_, event_.xmap.window, &attributes)) continue;
      if (attributes.width < 100 || attributes.height < 100) continue;
      window_ = event_.xmap.window;
      width_ = attributes.width;
      height_ = attributes.height;
      damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
    }
  }

  // Where a client point of the program is on the screen.
  Point OnScreen(Point client, int clientWidth, int clientHeight) const {
    int border = (width_ - clientWidth) / 2, top = height_ - clientHeight - border;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x + border + client.x, y + top + client.y};
  }

  // The panes' pixels, the window read back from the screen.
  std::vector<unsigned long> Panes(int clientWidth, int clientHeight) {
    int border = (width_ - clientWidth) / 2, top = height_ - clientHeight - border;
    XImage* image = XGetImage(display_, window_, border + kPanesLeft, top + kPanesTop, kPanesWidth, kPanesHeight,
                              AllPlanes, ZPixmap);
    std::vector<unsigned long> pixels;
    if (!image) return pixels;
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
  }

  // Waits until the window has changed; false when nothing did before the deadline.
  bool Damaged(double deadline) {
    while (Next(deadline)) {
      if (event_.type == damageEvent_ + XDamageNotify) {
        XDamageSubtract(display_, damage_, None, None);
        return true;
      }
    }
    return false;
  }

  // Waits until nothing has changed for quietMs.
  void Quiet(double quietMs) {
    while (Damaged(NowMs() + quietMs)) {
    }
  }

private:
  bool Next(double deadline) {
    while (!XPending(display_)) {
      double left = deadline - NowMs();
      if (left <= 0) return false;
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left) + 1);
    }
    XNextEvent(display_, &event_);
    return true;
  }

  Display* display_;
  int damageEvent_;
  XEvent event_{};
  Window window_ = 0;
  Damage damage_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int wanted = 200, clientWidth = 299, clientHeight = 206;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (!std::strcmp(argv[i], "--choices") && i + 1 < argc)
      wanted = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--client") && i + 1 < argc)
      std::sscanf(argv[++i], "%dx%d", &clientWidth, &clientHeight);
    else
      Fail("usage: choicetime [--choices N] [--client WxH] -- PROGRAM [ARGS...]");
  }
  if (i + 1 >= argc) Fail("no program given");
  char** program = argv + i + 1;

  Display* display = XOpenDisplay(nullptr);
  if (!display) Fail("cannot open the display");
  XSetErrorHandler(IgnoreError);
  int damageEvent = 0, damageError = 0, xtest = 0, major = 0, minor = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) Fail("the X server has no DAMAGE");
  if (!XTestQueryExtension(display, &xtest, &xtest, &major, &minor)) Fail("the X server has no XTEST");
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  const Point away{0, 0};
  XTestFakeMotionEvent(display, -1, away.x, away.y, CurrentTime);
  XSync(display, False);

  pid_t child = bench::StartQuiet(display, program);
  if (child < 0) Fail("cannot start the program");

  ProgramWindow window(display, damageEvent);
  window.Find(30000);
  window.Quiet(500);

  auto move = [&](Point p) {
    XTestFakeMotionEvent(display, -1, p.x, p.y, CurrentTime);
    XSync(display, False);
  };
  auto button = [&](bool down) {
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XFlush(display);
  };

  // Slowly once: the panes after each step.
  std::vector<std::vector<unsigned long>> expected;
  for (const Step& step : kWalk) {
    move(window.OnScreen(step.button, clientWidth, clientHeight));
    button(true);
    button(false);
    move(away);
    window.Quiet(400);
    expected.push_back(window.Panes(clientWidth, clientHeight));
  }

  std::vector<double> times;
  int missed = 0;
  while (static_cast<int>(times.size()) < wanted && missed < 20) {
    for (std::size_t s = 0; s < std::size(kWalk); ++s) {
      move(window.OnScreen(kWalk[s].button, clientWidth, clientHeight));
      button(true);
      window.Quiet(60);
      double start = NowMs();
      button(false);
      bool shown = false;
      while (!shown && window.Damaged(start + 2000)) shown = window.Panes(clientWidth, clientHeight) == expected[s];
      double end = NowMs();
      move(away);
      window.Quiet(80);
      if (!shown) {
        ++missed;
        continue;
      }
      if (kWalk[s].choice) times.push_back(end - start);
    }
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  if (times.empty()) Fail("no choice was seen on the screen");
  std::printf("choices=%zu median_ms=%.2f q1_ms=%.2f q3_ms=%.2f max_ms=%.2f missed=%d\n", times.size(),
              Quantile(times, 0.5), Quantile(times, 0.25), Quantile(times, 0.75),
              *std::max_element(times.begin(), times.end()), missed);
  return 0;
}
