// rescaletime: how long the program takes, after the desktop states a new
// scale, to show both its windows whole at that scale.
//
//   rescaletime [--changes N] [--settle MS] [--timeout MS] [--dpis A,B,...] [--save DIR] [--verbose]
//               -- PROGRAM [ARGS...]
//
// The desktop's scale is the root window's RESOURCE_MANAGER, as a settings
// daemon or xrdb writes it: the whole resource string replaced, here holding
// just "Xft.dpi:\tD\n". The program is started with the resource in place, its
// main window taken (the first top-level window of at least 100 x 100 that is
// mapped), the "A proposito..." button clicked through XTest, the window that
// opens taken, and both left until neither changes.
//
// First, once at each DPI of the list, the program is started so and both
// windows are read back: how they look when the program starts at that scale.
// Then it is started at the first DPI and, N times, the next DPI of the list is
// written (cycling: 96 -> 192 -> 120 -> 144 -> 96 ... by default); the clock
// starts as that request is sent.
//
// The top-level windows are redirected (Composite, automatic), as under a
// compositing desktop: each keeps all its pixels, so each is read back whole
// although the About window covers most of the main window. The bench follows
// both windows' ConfigureNotify and DAMAGE (every rectangle as it is drawn),
// each event stamped as it is read. After each batch it reads back (GetImage
// into shared memory: the server only copies) and hashes every window that
// changed, reading events while the image comes. A change has settled when
// both windows have their size at the new scale (the design client sizes
// scaled by DPI/96, as the program rounds) and nothing has changed for MS
// milliseconds. A window's first complete frame is its first snapshot equal to
// its settled pixels; its time is when the last event on that window before
// that snapshot came (the server numbers each event by the last of the bench's
// requests it had done, so "before the snapshot" is exact). The change's time
// is the later of the two windows'.
//
// Per change, one line:
//   change from to ms main_ms about_ms last main_frames about_frames
//   main_extra about_extra moved differs
// where last names the window drawn whole last ("both" when the same event
// finished both), frames counts the different pictures a window showed on the
// way (1: it went straight to its new look), extra counts rectangles drawn on a
// window after it was already whole, moved is 1 when a window's top-left corner
// is no longer where it was at start, and differs is 1 when a window settled
// other than it looks when the program starts at that DPI. Then a summary:
//   changes median_ms q1_ms q3_ms max_ms timeouts main_last about_last both_last moved differs extra
// The resources are put back as they were at the end. With --save, how the
// windows look at each start, and any settled window that differs, are kept as
// PPM; with --verbose also every image read during a change, and every event
// is listed on stderr.

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/shm.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "measuring.h"

namespace {

using bench::NowMs;
using bench::Quantile;

int IgnoreError(Display*, XErrorEvent*) { return 0; }

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "rescaletime: %s\n", what);
  std::exit(1);
}

// As the program rounds: 96-DPI design pixels at the stated DPI.
int ScaleAt(int dpi, int designPixels) { return (designPixels * dpi + 48) / 96; }

// The program's two windows and the About button, in design pixels
// (ui/main_window.cpp, ui/uAbout.cpp).
constexpr int kMainWidth = 299, kMainHeight = 206, kAboutWidth = 388, kAboutHeight = 389;
constexpr int kAboutButtonX = 160 + 11, kAboutButtonY = 168 + 11;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// An event on a window: when it was read, and the last of the bench's own
// requests the server had done when it sent it.
struct Mark {
  double ms;
  std::uint32_t serial;
  bool damage;
};

struct Snapshot {
  double ms;              // when the image had come
  std::uint32_t serial;   // the GetImage request's number
  std::uint64_t hash;     // 0: could not be read
};

// One of the program's top-level windows as the bench follows it.
struct Tracked {
  Tracked(const char* windowName, int width, int height)
      : name(windowName), designWidth(width), designHeight(height) {}

  const char* name;
  int designWidth, designHeight;
  Window window = 0;
  Damage damage = 0;
  Rect rect;   // on the root: there is no window manager to reparent it
  Rect start;  // where it was when first seen
  bool dirty = false;
  // One change's record.
  std::vector<Mark> marks;
  std::vector<Snapshot> snapshots;

  bool HasSize(int dpi) const {
    return rect.w == ScaleAt(dpi, designWidth) && rect.h == ScaleAt(dpi, designHeight);
  }
};

// FNV-1a over 32-bit pixel values, with the size first.
std::uint64_t HashPixels(const std::uint8_t* data, std::size_t length, int width, int height, int depth) {
  std::uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](std::uint32_t v) {
    h ^= v;
    h *= 1099511628211ULL;
  };
  mix(static_cast<std::uint32_t>(width));
  mix(static_cast<std::uint32_t>(height));
  const std::uint32_t mask = depth >= 32 ? 0xFFFFFFFFu : ((1u << depth) - 1u);
  for (std::size_t i = 0; i + 4 <= length; i += 4) {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, data + i, 4);
    mix(pixel & mask);
  }
  return h;
}

void SavePpm(const std::uint8_t* data, int width, int height, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  for (int i = 0; i < width * height; ++i) {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, data + 4 * i, 4);
    unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                            static_cast<unsigned char>(pixel)};
    std::fwrite(rgb, 1, 3, file);
  }
  std::fclose(file);
}

// A shared memory segment the server writes images into, grown as needed.
struct SharedImage {
  SharedImage(xcb_connection_t* c) : connection(c) {}
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;
  ~SharedImage() {
    if (!data) return;
    xcb_shm_detach(connection, segment);
    xcb_flush(connection);
    shmdt(data);
  }

  xcb_connection_t* connection;
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
  xcb_shm_seg_t segment = 0;

  void Reserve(Display* display, std::size_t wanted) {
    if (wanted <= size) return;
    if (data) {
      xcb_shm_detach(connection, segment);
      shmdt(data);
    }
    int id = shmget(IPC_PRIVATE, wanted, IPC_CREAT | 0600);
    if (id < 0) Fail("no shared memory");
    void* at = shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) Fail("no shared memory");
    data = static_cast<std::uint8_t*>(at);
    size = wanted;
    segment = xcb_generate_id(connection);
    xcb_shm_attach(connection, segment, static_cast<std::uint32_t>(id), 0);
    xcb_flush(connection);
    XSync(display, False);
    // Gone once both sides have let go, however the bench ends.
    shmctl(id, IPC_RMID, nullptr);
  }
};

class Watcher {
public:
  Watcher(Display* display, int damageEvent)
      : display_(display), connection_(XGetXCBConnection(display)), shared_(connection_), damageEvent_(damageEvent) {}

  Tracked main{"main", kMainWidth, kMainHeight};
  Tracked about{"about", kAboutWidth, kAboutHeight};
  bool verbose = false;
  std::string saveDir;  // with verbose, every image read during a change is kept
  int change = 0;

  // The clock of marks and snapshots starts now.
  void StartClock() {
    startMs_ = NowMs();
    for (Tracked* t : {&main, &about}) {
      t->marks.clear();
      t->snapshots.clear();
    }
  }
  double Ms() const { return NowMs() - startMs_; }
  bool Lost() const { return lost_; }

  // Waits for the next top-level window of at least 100 x 100 to be mapped.
  bool Take(const Tracked& tracked, double timeoutMs) {
    double deadline = NowMs() + timeoutMs;
    while (!tracked.window) {
      if (!Wait(deadline)) return false;
    }
    return true;
  }

  // Room for the largest images up front: growing it later takes a round trip.
  void Reserve(int dpi) {
    shared_.Reserve(display_, static_cast<std::size_t>(ScaleAt(dpi, kAboutWidth)) *
                                  static_cast<std::size_t>(ScaleAt(dpi, kAboutHeight)) * 4);
  }

  // Waits until nothing has changed for quietMs.
  void Quiet(double quietMs, double timeoutMs) {
    double deadline = NowMs() + timeoutMs;
    while (NowMs() < deadline && Wait(std::min(NowMs() + quietMs, deadline))) ClearDirty();
    ClearDirty();
  }

  // The About window is above the main window when the server lists it later.
  bool AboutAbove() {
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &rootReturn, &parent, &children, &count)) return true;
    int mainAt = -1, aboutAt = -1;
    for (unsigned i = 0; i < count; ++i) {
      if (children[i] == main.window) mainAt = static_cast<int>(i);
      if (children[i] == about.window) aboutAt = static_cast<int>(i);
    }
    if (children) XFree(children);
    return aboutAt > mainAt;
  }

  // Follows one change until both windows have their new size and are quiet;
  // false when that took longer than timeoutMs.
  bool Follow(int dpi, double settleMs, double timeoutMs) {
    double lastChange = NowMs();
    for (;;) {
      double now = NowMs();
      if (Ms() > timeoutMs) return false;
      bool sized = main.HasSize(dpi) && about.HasSize(dpi);
      if (sized && now - lastChange >= settleMs) return true;
      if (!Wait(sized ? lastChange + settleMs : startMs_ + timeoutMs)) continue;
      // Whatever changed is read back; events keep coming meanwhile.
      while (main.dirty || about.dirty) {
        for (Tracked* t : {&main, &about}) {
          if (!t->dirty) continue;
          t->dirty = false;
          std::string path;
          if (verbose && !saveDir.empty())
            path = saveDir + "/change-" + std::to_string(change) + "-" + std::to_string(t->snapshots.size()) + "-" +
                   t->name + ".ppm";
          t->snapshots.push_back(Read(*t, path));
        }
      }
      lastChange = NowMs();
    }
  }

  // Reads the window back and hashes it, reading events while the image comes.
  // The image comes through shared memory: the server only copies it, so
  // reading takes as little as it can from the program's share of the server.
  Snapshot Read(Tracked& t, const std::string& savePath = {}) {
    std::size_t size = static_cast<std::size_t>(t.rect.w) * static_cast<std::size_t>(t.rect.h) * 4;
    shared_.Reserve(display_, size);
    XFlush(display_);
    xcb_shm_get_image_cookie_t cookie =
        xcb_shm_get_image(connection_, static_cast<xcb_drawable_t>(t.window), 0, 0,
                          static_cast<std::uint16_t>(t.rect.w), static_cast<std::uint16_t>(t.rect.h), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, shared_.segment, 0);
    xcb_flush(connection_);
    xcb_shm_get_image_reply_t* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    auto arrived = [&] {
      return xcb_poll_for_reply(connection_, cookie.sequence, reinterpret_cast<void**>(&reply), &error) != 0;
    };
    while (!arrived()) {
      Pump();
      if (arrived()) break;
      pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
      poll(&fd, 1, 100);
    }
    // The events the server sent before the image have come with it.
    Pump();
    Snapshot s{Ms(), cookie.sequence, 0};
    if (reply && reply->size == size) {
      s.hash = HashPixels(shared_.data, size, t.rect.w, t.rect.h, reply->depth);
      if (!savePath.empty()) SavePpm(shared_.data, t.rect.w, t.rect.h, savePath);
    }
    std::free(reply);
    std::free(error);
    if (verbose)
      std::fprintf(stderr, "  %8.2f %-5s read      #%u %dx%d %016llx\n", s.ms, t.name, s.serial, t.rect.w, t.rect.h,
                   static_cast<unsigned long long>(s.hash));
    return s;
  }

private:
  // Waits for events until the deadline; false when none came.
  bool Wait(double deadline) {
    for (;;) {
      if (Pump()) return true;
      double left = deadline - NowMs();
      if (left <= 0) return false;
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(std::ceil(left)));
    }
  }

  // Handles every event that has come; true if any concerned the program's windows.
  bool Pump() {
    bool any = false;
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      any |= Handle(event, Ms());
    }
    return any;
  }

  bool Handle(const XEvent& event, double ms) {
    auto serial = static_cast<std::uint32_t>(event.xany.serial);
    if (event.type == MapNotify && !event.xmap.override_redirect) {
      Tracked* t = !main.window ? &main : !about.window && event.xmap.window != main.window ? &about : nullptr;
      XWindowAttributes attributes{};
      if (!t || !XGetWindowAttributes(display_, event.xmap.window, &attributes)) return false;
      if (attributes.width < 100 || attributes.height < 100) return false;
      t->window = event.xmap.window;
      t->rect = {attributes.x, attributes.y, attributes.width, attributes.height};
      t->start = t->rect;
      XSelectInput(display_, t->window, StructureNotifyMask);
      // Every rectangle drawn is reported as it is drawn, none merged into an earlier one.
      t->damage = XDamageCreate(display_, t->window, XDamageReportRawRectangles);
      return true;
    }
    for (Tracked* t : {&main, &about}) {
      if (!t->window) continue;
      if (event.type == damageEvent_ + XDamageNotify &&
          reinterpret_cast<const XDamageNotifyEvent&>(event).damage == t->damage) {
        t->marks.push_back({ms, serial, true});
        t->dirty = true;
        if (verbose) {
          const XRectangle& r = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
          std::fprintf(stderr, "  %8.2f %-5s damage    #%u %dx%d+%d+%d\n", ms, t->name, serial, r.width, r.height, r.x,
                       r.y);
        }
        return true;
      }
      // The root's copy of the event (its children's structure is watched too) is left out.
      if (event.type == ConfigureNotify && event.xconfigure.window == t->window && event.xconfigure.event == t->window) {
        t->rect = {event.xconfigure.x, event.xconfigure.y, event.xconfigure.width, event.xconfigure.height};
        t->marks.push_back({ms, serial, false});
        t->dirty = true;
        if (verbose)
          std::fprintf(stderr, "  %8.2f %-5s configure #%u %dx%d+%d+%d\n", ms, t->name, serial, t->rect.w, t->rect.h,
                       t->rect.x, t->rect.y);
        return true;
      }
      if ((event.type == UnmapNotify && event.xunmap.window == t->window) ||
          (event.type == DestroyNotify && event.xdestroywindow.window == t->window)) {
        lost_ = true;
        return true;
      }
    }
    return false;
  }

  void ClearDirty() { main.dirty = about.dirty = false; }

  Display* display_;
  xcb_connection_t* connection_;
  SharedImage shared_;
  int damageEvent_;
  double startMs_ = 0;
  bool lost_ = false;
};

struct WindowResult {
  double ms = -1;  // the first complete frame; -1: never seen
  int frames = 0;
  int extra = 0;
};

// Sequence numbers in the order the server gave them (they wrap at 2^32).
bool Before(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }

WindowResult Judge(const Tracked& t, std::uint64_t settled) {
  WindowResult r;
  std::uint64_t previous = 0;
  const Snapshot* whole = nullptr;
  for (const Snapshot& s : t.snapshots) {
    if (s.hash != 0 && s.hash != previous) ++r.frames;
    if (s.hash != 0) previous = s.hash;
    if (!whole && s.hash == settled) whole = &s;
  }
  if (!whole) return r;
  r.ms = whole->ms;
  // When the last event before that image came: what the image shows was done by then.
  for (const Mark& m : t.marks) {
    if (Before(m.serial, whole->serial))
      r.ms = m.ms;
    else if (m.damage)
      ++r.extra;
  }
  return r;
}

// The root's RESOURCE_MANAGER as it is, to be put back at the end; empty when there was none.
std::string Resources(Display* display) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "RESOURCE_MANAGER", False), 0,
                         1 << 20, False, XA_STRING, &type, &format, &count, &after, &data) == Success &&
      data && format == 8)
    text.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return text;
}

void PutBack(Display* display, const std::string& text) {
  Atom resourceManager = XInternAtom(display, "RESOURCE_MANAGER", False);
  if (text.empty())
    XDeleteProperty(display, DefaultRootWindow(display), resourceManager);
  else
    XChangeProperty(display, DefaultRootWindow(display), resourceManager, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  XSync(display, False);
}

void SetXftDpi(Display* display, int dpi) {
  char text[32];
  int length = std::snprintf(text, sizeof text, "Xft.dpi:\t%d\n", dpi);
  Atom resourceManager = XInternAtom(display, "RESOURCE_MANAGER", False);
  XChangeProperty(display, DefaultRootWindow(display), resourceManager, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<unsigned char*>(text), length);
  XFlush(display);
}

int differing_ = 0;  // settled windows saved for differing from a fresh start

void MovePointer(Display* display, int x, int y) {
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);
}

void Stop(pid_t child) {
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

// Starts the program at a DPI and opens its About window; returns once both
// windows are quiet.
pid_t Open(Display* display, Watcher& watch, int dpi, char** program) {
  // The pointer where no window will be: no hover, no hint.
  MovePointer(display, 0, 0);
  // The program reads the resources as it connects: they are in place first.
  SetXftDpi(display, dpi);
  XSync(display, False);
  pid_t child = bench::StartQuiet(display, program);
  if (child < 0) Fail("cannot start the program");
  auto fail = [&](const char* what) {
    Stop(child);
    Fail(what);
  };
  if (!watch.Take(watch.main, 30000)) fail("no window was mapped");
  watch.Quiet(500, 10000);
  if (!watch.main.HasSize(dpi)) fail("the main window has not its size at the starting DPI");
  MovePointer(display, watch.main.rect.x + ScaleAt(dpi, kAboutButtonX), watch.main.rect.y + ScaleAt(dpi, kAboutButtonY));
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  MovePointer(display, 0, 0);
  if (!watch.Take(watch.about, 10000)) fail("no About window was mapped");
  watch.Quiet(500, 10000);
  if (!watch.about.HasSize(dpi)) fail("the About window has not its size at the starting DPI");
  if (!watch.AboutAbove()) fail("the About window is not above the main window");
  return child;
}

}  // namespace

int main(int argc, char** argv) {
  int changes = 100;
  double settleMs = 300, timeoutMs = 5000;
  std::vector<int> dpis = {96, 192, 120, 144};
  std::string saveDir;
  bool verbose = false;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    if (a == "--changes" && more) {
      changes = std::atoi(argv[++i]);
    } else if (a == "--settle" && more) {
      settleMs = std::atof(argv[++i]);
    } else if (a == "--timeout" && more) {
      timeoutMs = std::atof(argv[++i]);
    } else if (a == "--save" && more) {
      saveDir = argv[++i];
    } else if (a == "--verbose") {
      verbose = true;
    } else if (a == "--dpis" && more) {
      dpis.clear();
      for (char* p = argv[++i]; *p;) {
        char* end = nullptr;
        long dpi = std::strtol(p, &end, 10);
        if (end == p || dpi < 96 || dpi > 1152) Fail("--dpis: numbers from 96 to 1152, comma-separated");
        dpis.push_back(static_cast<int>(dpi));
        p = *end == ',' ? end + 1 : end;
      }
    } else {
      Fail("usage: rescaletime [--changes N] [--settle MS] [--timeout MS] [--dpis A,B,...] [--save DIR] "
           "[--verbose] -- PROGRAM [ARGS...]");
    }
  }
  if (i + 1 >= argc) Fail("no program given");
  if (dpis.size() < 2) Fail("--dpis: at least two");
  char** program = argv + i + 1;

  Display* display = XOpenDisplay(nullptr);
  if (!display) Fail("cannot open the display");
  XSetErrorHandler(IgnoreError);
  int damageEvent = 0, damageError = 0, xtest = 0, major = 1, minor = 1, composite = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) Fail("the X server has no DAMAGE");
  XDamageQueryVersion(display, &major, &minor);
  if (!XTestQueryExtension(display, &xtest, &xtest, &major, &minor)) Fail("the X server has no XTEST");
  if (!XCompositeQueryExtension(display, &composite, &composite)) Fail("the X server has no Composite");
  XCompositeQueryVersion(display, &major, &minor);
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(XGetXCBConnection(display), &xcb_shm_id);
  if (!shm || !shm->present) Fail("the X server has no MIT-SHM");
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  // Until the bench disconnects: every top-level window drawn off screen and
  // put on it by the server, as a compositing manager has it done.
  XCompositeRedirectSubwindows(display, root, CompositeRedirectAutomatic);
  XSync(display, False);
  const std::string resources = Resources(display);

  // How each window looks when the program starts at each DPI.
  std::map<std::pair<int, std::string>, std::uint64_t> looks;
  for (int dpi : dpis) {
    if (looks.count({dpi, "main"})) continue;
    Watcher fresh(display, damageEvent);
    pid_t child = Open(display, fresh, dpi, program);
    for (Tracked* t : {&fresh.main, &fresh.about}) {
      std::string path = saveDir.empty() ? "" : saveDir + "/start-" + std::to_string(dpi) + "-" + t->name + ".ppm";
      looks[{dpi, t->name}] = fresh.Read(*t, path).hash;
    }
    Stop(child);
  }

  Watcher watch(display, damageEvent);
  watch.verbose = verbose;
  watch.saveDir = saveDir;
  watch.Reserve(*std::max_element(dpis.begin(), dpis.end()));
  pid_t child = Open(display, watch, dpis[0], program);
  auto finish = [&](const char* failure) {
    Stop(child);
    if (failure) Fail(failure);
  };
  // Whether a window, settled, looks as when the program starts at this DPI.
  auto settledLook = [&](int dpi, Tracked& t, bool& differs) {
    std::uint64_t h = watch.Read(t).hash;
    if (h != looks[{dpi, t.name}]) {
      differs = true;
      if (!saveDir.empty() && differing_++ < 8)
        watch.Read(t, saveDir + "/change-" + std::to_string(watch.change) + "-" + std::to_string(dpi) + "-" + t.name +
                          ".ppm");
    }
    return h;
  };

  std::vector<double> times;
  int timeouts = 0, mainLast = 0, aboutLast = 0, bothLast = 0, movedCount = 0, differCount = 0, extraCount = 0;
  int from = dpis[0];
  for (int change = 1; change <= changes; ++change) {
    int to = dpis[static_cast<std::size_t>(change) % dpis.size()];
    if (verbose) std::fprintf(stderr, "change %d: %d -> %d\n", change, from, to);
    watch.change = change;
    watch.StartClock();
    SetXftDpi(display, to);
    bool settled = watch.Follow(to, settleMs, timeoutMs);
    if (watch.Lost()) finish("a window was unmapped during a change");
    if (!settled) {
      ++timeouts;
      std::printf("change=%d from=%d to=%d timeout=1 main=%dx%d about=%dx%d\n", change, from, to, watch.main.rect.w,
                  watch.main.rect.h, watch.about.rect.w, watch.about.rect.h);
      watch.Quiet(settleMs, timeoutMs);
      from = to;
      continue;
    }
    bool differs = false;
    WindowResult m = Judge(watch.main, settledLook(to, watch.main, differs));
    WindowResult a = Judge(watch.about, settledLook(to, watch.about, differs));
    bool moved = watch.main.rect.x != watch.main.start.x || watch.main.rect.y != watch.main.start.y ||
                 watch.about.rect.x != watch.about.start.x || watch.about.rect.y != watch.about.start.y;
    movedCount += moved;
    differCount += differs;
    extraCount += m.extra + a.extra;
    double ms = std::max(m.ms, a.ms);
    const char* last = m.ms > a.ms ? "main" : m.ms < a.ms ? "about" : "both";
    if (m.ms >= 0 && a.ms >= 0) {
      times.push_back(ms);
      (m.ms > a.ms ? mainLast : m.ms < a.ms ? aboutLast : bothLast)++;
    }
    std::printf("change=%d from=%d to=%d ms=%.2f main_ms=%.2f about_ms=%.2f last=%s main_frames=%d about_frames=%d "
                "main_extra=%d about_extra=%d moved=%d differs=%d\n",
                change, from, to, ms, m.ms, a.ms, last, m.frames, a.frames, m.extra, a.extra, moved ? 1 : 0,
                differs ? 1 : 0);
    std::fflush(stdout);
    from = to;
  }
  finish(nullptr);
  PutBack(display, resources);
  if (times.empty()) Fail("no change was seen whole on the screen");
  std::printf("changes=%zu median_ms=%.2f q1_ms=%.2f q3_ms=%.2f max_ms=%.2f timeouts=%d main_last=%d about_last=%d "
              "both_last=%d moved=%d differs=%d extra=%d\n",
              times.size(), Quantile(times, 0.5), Quantile(times, 0.25), Quantile(times, 0.75),
              *std::max_element(times.begin(), times.end()), timeouts, mainLast, aboutLast, bothLast, movedCount,
              differCount, extraCount);
  return 0;
}
