// The screens, as FLTK asks the XINERAMA extension for them, asked here in
// place of libXinerama (which would bring libXext with it) with one round
// trip fewer: libXinerama asks whether the extension is active and then for
// the screens, where the server's list of screens is empty when it is not.
#include <X11/Xlibint.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/panoramiXproto.h>

#include <cstdlib>

namespace {

struct Screens {
  Display* display = nullptr;  // the display they were asked of
  int count = 0;
  XineramaScreenInfo* list = nullptr;  // malloc'ed: the caller frees it with XFree
};

int MajorOpcode(Display* display) {
  int major = 0, event = 0, error = 0;
  return XQueryExtension(display, "XINERAMA", &major, &event, &error) ? major : 0;
}

// The screens as the server lists them now: none where the extension is
// absent or not active.
Screens Ask(Display* display) {
  Screens screens{display};
  const int major = MajorOpcode(display);
  if (!major) return screens;
  LockDisplay(display);
  auto* request = static_cast<xXineramaQueryScreensReq*>(
      _XGetRequest(display, X_XineramaQueryScreens, sz_xXineramaQueryScreensReq));
  request->reqType = static_cast<CARD8>(major);
  request->panoramiXReqType = X_XineramaQueryScreens;
  xXineramaQueryScreensReply reply{};
  if (_XReply(display, reinterpret_cast<xReply*>(&reply), 0, xFalse)) {
    // Each screen takes two words; the reply's length says how many came.
    const unsigned long sent = reply.length / 2;
    const unsigned long n = reply.number < sent ? reply.number : sent;
    if (n) screens.list = static_cast<XineramaScreenInfo*>(std::calloc(n, sizeof *screens.list));
    for (unsigned long i = 0; i < sent; ++i) {
      xXineramaScreenInfo info{};
      _XRead(display, reinterpret_cast<char*>(&info), sz_XineramaScreenInfo);
      if (screens.list && i < n)
        screens.list[i] = {static_cast<int>(i), info.x_org, info.y_org, static_cast<short>(info.width),
                           static_cast<short>(info.height)};
    }
    _XEatDataWords(display, reply.length - 2 * sent);
    if (screens.list) screens.count = static_cast<int>(n);
  }
  UnlockDisplay(display);
  if (display->synchandler) display->synchandler(display);  // as Xlib's own requests do
  return screens;
}

// FLTK asks whether the extension is active and then, where it is, for the
// screens: both are answered from the one question the first asks.
Screens kept;

}  // namespace

extern "C" Bool XineramaIsActive(Display* display) {
  std::free(kept.list);
  kept = Ask(display);
  return kept.count > 0;
}

extern "C" XineramaScreenInfo* XineramaQueryScreens(Display* display, int* number) {
  Screens screens = kept.display == display && kept.list ? kept : Ask(display);
  kept = {};
  *number = screens.count;
  return screens.list;
}
