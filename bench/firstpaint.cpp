// firstpaint: starts a program and reports how long it took to show its
// window's first complete frame, and how much memory it used.
//
//   firstpaint [--settle MS] [--timeout MS] [--idle S] [--min-size PX] [--child-output]
//              [--save FILE.ppm] [--resources TEXT] -- PROGRAM [ARGS...]
//
// It watches the X server, not the program, so every program is measured the
// same way whatever its toolkit (Wine's windows are X windows too):
//   - the clock starts just before fork and exec;
//   - the program's window is the first top-level window of at least
//     PX x PX pixels that is mapped;
//   - from its MapNotify on, every change to its pixels is reported by the
//     DAMAGE extension; at the map and after each batch of damage the window's
//     pixels are read back (GetImage) and hashed, with the time the damage
//     arrived;
//   - the window has settled when no damage has come for MS milliseconds; the
//     first complete frame is the first snapshot whose pixels equal the
//     settled window's: what the user sees from then on.
// With --resources, the root window's RESOURCE_MANAGER (what xrdb writes, and
// where the desktop states Xft.dpi) is set to TEXT before the clock starts, or
// deleted when TEXT is empty: a program reads it as it connects.
// Then it optionally samples the program's CPU time (utime + stime from
// /proc/PID/stat) over S idle seconds, kills the program and reads its peak
// resident memory from wait4.
//
// Prints one line of key=value pairs (times in milliseconds from exec):
//   map_ms damage_ms paint_ms frames maxrss_kb idle_ticks idle_damage width height
// and exits non-zero, with a message on stderr, when no frame was seen.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "measuring.h"

namespace {

using bench::NowMs;

int g_xErrors = 0;
int CountError(Display*, XErrorEvent*) {
  ++g_xErrors;
  return 0;
}

struct Options {
  double settleMs = 400;
  double timeoutMs = 30000;
  double idleSeconds = 0;
  int minSize = 100;
  bool childOutput = false;
  const char* savePath = nullptr;
  const char* resources = nullptr;
  char** argv = nullptr;
};

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: firstpaint [--settle MS] [--timeout MS] [--idle S] [--min-size PX] "
               "[--child-output] [--save FILE.ppm] [--resources TEXT] -- PROGRAM [ARGS...]\n");
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> double {
      if (i + 1 >= argc) Usage();
      return std::atof(argv[++i]);
    };
    if (a == "--") {
      ++i;
      break;
    } else if (a == "--settle") {
      o.settleMs = value();
    } else if (a == "--timeout") {
      o.timeoutMs = value();
    } else if (a == "--idle") {
      o.idleSeconds = value();
    } else if (a == "--min-size") {
      o.minSize = static_cast<int>(value());
    } else if (a == "--child-output") {
      o.childOutput = true;
    } else if (a == "--save") {
      if (i + 1 >= argc) Usage();
      o.savePath = argv[++i];
    } else if (a == "--resources") {
      if (i + 1 >= argc) Usage();
      o.resources = argv[++i];
    } else {
      Usage();
    }
  }
  if (i >= argc) Usage();
  o.argv = argv + i;
  return o;
}

// FNV-1a over the window's pixel values, padding bytes left out.
std::uint64_t HashImage(XImage* image) {
  std::uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) {
      h ^= (v >> (8 * k)) & 0xFF;
      h *= 1099511628211ULL;
    }
  };
  const std::uint32_t mask = image->depth >= 32 ? 0xFFFFFFFFu : ((1u << image->depth) - 1u);
  for (int y = 0; y < image->height; ++y) {
    if (image->bits_per_pixel == 32) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
      for (int x = 0; x < image->width; ++x) mix(row[x] & mask);
    } else {
      for (int x = 0; x < image->width; ++x) mix(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
    }
  }
  return h;
}

struct Snapshot {
  double ms;
  std::uint64_t hash;  // 0: could not be read
};

class Watch {
public:
  Watch(Display* display, int damageEvent) : display_(display), damageEvent_(damageEvent) {}

  bool HasWindow() const { return window_ != 0; }
  const std::vector<Snapshot>& Snapshots() const { return snapshots_; }
  double MapMs() const { return mapMs_; }
  double FirstDamageMs() const { return firstDamageMs_; }
  double LastChangeMs() const { return lastChangeMs_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Destroyed() const { return destroyed_; }
  int DamageCount() const { return damageCount_; }

  // Handles every queued event; takes a snapshot when the window changed.
  void Drain(double startMs, int minSize) {
    bool changed = false;
    double changeMs = 0;
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      double ms = NowMs() - startMs;
      if (event.type == MapNotify && !window_ && !event.xmap.override_redirect) {
        XWindowAttributes attributes{};
        g_xErrors = 0;
        if (XGetWindowAttributes(display_, event.xmap.window, &attributes) && g_xErrors == 0 &&
            attributes.width >= minSize && attributes.height >= minSize) {
          window_ = event.xmap.window;
          width_ = attributes.width;
          height_ = attributes.height;
          mapMs_ = ms;
          XSelectInput(display_, window_, StructureNotifyMask);
          damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
          changed = true;
          changeMs = ms;
        }
      } else if (window_ && event.type == damageEvent_ + XDamageNotify) {
        auto& notify = reinterpret_cast<XDamageNotifyEvent&>(event);
        if (notify.damage != damage_) continue;
        ++damageCount_;
        if (firstDamageMs_ < 0) firstDamageMs_ = ms;
        if (!changed) changeMs = ms;
        changed = true;
      } else if (window_ && event.type == ConfigureNotify && event.xconfigure.window == window_) {
        width_ = event.xconfigure.width;
        height_ = event.xconfigure.height;
      } else if (window_ && event.type == DestroyNotify && event.xdestroywindow.window == window_) {
        destroyed_ = true;
        window_ = 0;
        return;
      }
    }
    if (changed) {
      XDamageSubtract(display_, damage_, None, None);
      snapshots_.push_back({changeMs, Hash()});
      lastChangeMs_ = changeMs;
    }
  }

  std::uint64_t Hash(const char* savePath = nullptr) {
    if (!window_) return 0;
    g_xErrors = 0;
    XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(width_),
                              static_cast<unsigned>(height_), AllPlanes, ZPixmap);
    XSync(display_, False);
    if (!image) return 0;
    std::uint64_t h = g_xErrors ? 0 : HashImage(image);
    if (h && savePath) Save(image, savePath);
    XDestroyImage(image);
    return h;
  }

  // The window as a binary PPM, to see what was measured.
  static void Save(XImage* image, const char* path) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        unsigned long pixel = XGetPixel(image, x, y);
        unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, file);
      }
    }
    std::fclose(file);
  }

private:
  Display* display_;
  int damageEvent_;
  Window window_ = 0;
  Damage damage_ = 0;
  int width_ = 0, height_ = 0;
  double mapMs_ = -1, firstDamageMs_ = -1, lastChangeMs_ = -1;
  bool destroyed_ = false;
  int damageCount_ = 0;
  std::vector<Snapshot> snapshots_;
};

long CpuTicks(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* file = std::fopen(path, "r");
  if (!file) return -1;
  char buffer[4096] = {};
  std::size_t length = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  buffer[length] = '\0';
  // The command name may hold spaces: the fields after it start past the last ')'.
  const char* p = std::strrchr(buffer, ')');
  if (!p) return -1;
  long utime = 0, stime = 0;
  // state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime stime
  if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) != 2) return -1;
  return utime + stime;
}

// Waits for the X connection or a timeout; true when the program has exited.
bool WaitFor(Display* display, double timeoutMs, pid_t child, int& status, rusage& usage) {
  pollfd fd{ConnectionNumber(display), POLLIN, 0};
  if (!XPending(display)) poll(&fd, 1, static_cast<int>(timeoutMs < 1 ? 1 : timeoutMs));
  return wait4(child, &status, WNOHANG, &usage) == child;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "firstpaint: cannot open display\n");
    return 2;
  }
  XSetErrorHandler(CountError);
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "firstpaint: the X server has no DAMAGE extension\n");
    return 2;
  }
  int major = 1, minor = 1;
  XDamageQueryVersion(display, &major, &minor);
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  // The pointer out of the way: no window starts under it, so none gets
  // focus or hover effects from it.
  XWarpPointer(display, None, root, 0, 0, 0, 0, 0, 0);
  if (options.resources) {
    Atom resourceManager = XInternAtom(display, "RESOURCE_MANAGER", False);
    if (*options.resources)
      XChangeProperty(display, root, resourceManager, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(options.resources),
                      static_cast<int>(std::strlen(options.resources)));
    else
      XDeleteProperty(display, root, resourceManager);
  }
  XSync(display, False);

  double startMs = NowMs();
  pid_t child = fork();
  if (child < 0) {
    std::perror("firstpaint: fork");
    return 2;
  }
  if (child == 0) {
    close(ConnectionNumber(display));
    if (!options.childOutput) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
    }
    execvp(options.argv[0], options.argv);
    _exit(127);
  }

  Watch watch(display, damageEvent);
  int status = 0;
  rusage usage{};
  bool exited = false;
  while (!exited) {
    double elapsed = NowMs() - startMs;
    if (elapsed > options.timeoutMs) break;
    double wait = 50;
    if (watch.HasWindow()) {
      double quiet = elapsed - watch.LastChangeMs();
      if (quiet >= options.settleMs) break;
      wait = options.settleMs - quiet;
    }
    exited = WaitFor(display, wait, child, status, usage);
    watch.Drain(startMs, options.minSize);
    if (watch.Destroyed()) break;
  }

  bool ok = watch.HasWindow() && !exited;
  std::uint64_t settled = ok ? watch.Hash(options.savePath) : 0;
  double paintMs = -1;
  int frames = 0;
  std::uint64_t previous = 0;
  for (const Snapshot& snapshot : watch.Snapshots()) {
    if (snapshot.hash != previous && snapshot.hash != 0) ++frames;
    previous = snapshot.hash;
    if (paintMs < 0 && settled != 0 && snapshot.hash == settled) paintMs = snapshot.ms;
  }

  long idleTicks = -1;
  int damageBeforeIdle = watch.DamageCount();
  if (ok && options.idleSeconds > 0) {
    long before = CpuTicks(child);
    double idleEnd = NowMs() + options.idleSeconds * 1e3;
    while (!exited && NowMs() < idleEnd) {
      exited = WaitFor(display, idleEnd - NowMs(), child, status, usage);
      watch.Drain(startMs, options.minSize);
    }
    long after = CpuTicks(child);
    if (before >= 0 && after >= 0) idleTicks = after - before;
  }

  if (!exited) {
    kill(child, SIGKILL);
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
  }

  if (!ok || paintMs < 0) {
    std::fprintf(stderr, "firstpaint: %s: %s\n", options.argv[0],
                 exited                ? "the program exited before its window settled"
                 : !watch.HasWindow()  ? "no window was mapped before the timeout"
                                       : "the window never showed its settled frame");
    return 1;
  }
  std::printf("map_ms=%.2f damage_ms=%.2f paint_ms=%.2f frames=%d maxrss_kb=%ld idle_ticks=%ld "
              "idle_damage=%d width=%d height=%d\n",
              watch.MapMs(), watch.FirstDamageMs(), paintMs, frames, usage.ru_maxrss, idleTicks,
              watch.DamageCount() - damageBeforeIdle, watch.Width(), watch.Height());
  return 0;
}
