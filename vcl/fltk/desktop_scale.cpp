#include "vcl/fltk/desktop_scale.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "vcl/fltk/desktop_colours.h"
#include "vcl/fltk/native.h"
#include "vcl/fltk/portal_contrast.h"
#include "vcl/fltk/window_hints.h"
#include "vcl/fltk/xsettings.h"

namespace fltk_backend {

namespace {

// Twelve times 96: GNOME's largest window scale (4) with its largest text
// scale (3). A window at more would be larger than any screen.
constexpr int kLargestDpi = 1152;

struct Watch {
  void (*changed)(int) = nullptr;
  void (*coloursChanged)() = nullptr;
  Window root = 0;
  Window xsettingsOwner = 0;
  Atom resourceManager = 0, xsettingsSelection = 0, xsettingsProperty = 0, manager = 0;
  int stated = 0;   // the DPI the windows have
  int pending = 0;  // a DPI that waits for the mouse button to be released
  bool portalHighContrast = false;  // as the desktop portal last said
};
Watch watch;

std::optional<int> Credible(std::optional<double> dpi) {
  if (!dpi || !std::isfinite(*dpi) || *dpi <= 0) return std::nullopt;
  // A layout smaller than designed helps nobody: below 96 stays at 96.
  return *dpi < 96 ? 96 : *dpi > kLargestDpi ? kLargestDpi : static_cast<int>(std::lround(*dpi));
}

Atom XSettingsSelection() {
  char name[32];
  std::snprintf(name, sizeof name, "_XSETTINGS_S%d", fl_screen);
  return XInternAtom(fl_display, name, False);
}

// The XSETTINGS block the owner states, if any.
std::optional<std::string> XSettingsBlock(Window owner) {
  if (!owner) return std::nullopt;
  // A window that has just gone answers BadWindow: nothing is read.
  return ReadBytes(fl_display, owner, XInternAtom(fl_display, "_XSETTINGS_SETTINGS", False), AnyPropertyType,
                   256 * 1024);
}

std::optional<double> XSettingsDpi(const std::optional<std::string>& block) {
  if (!block) return std::nullopt;
  std::optional<std::int32_t> value =
      XSettingsInteger(reinterpret_cast<const unsigned char*>(block->data()), block->size(), "Xft/DPI");
  // Stored as DPI × 1024; -1 means "the default".
  if (!value || *value <= 0) return std::nullopt;
  return *value / 1024.0;
}

std::string RootResources() {
  return ReadBytes(fl_display, watch.root, watch.resourceManager, XA_STRING, 4 * 1024 * 1024).value_or("");
}

// The screen's own statement: its height in pixels over its height in
// millimetres, as the server gives both as the program connects (and RandR
// as the screen changes). FLTK's screen_dpi asks RandR for the same sizes,
// loading libXrandr to do so before the first frame.
int ScreenDpi() {
  const int mm = DisplayHeightMM(fl_display, fl_screen);
  return Credible(mm > 0 ? std::optional<double>(DisplayHeight(fl_display, fl_screen) * 25.4 / mm) : std::nullopt)
      .value_or(96);
}

int DpiFrom(const char* resources, const std::optional<std::string>& xsettingsBlock) {
  if (std::optional<int> dpi = Credible(XftDpiOfResources(resources))) return *dpi;
  if (std::optional<int> dpi = Credible(XSettingsDpi(xsettingsBlock))) return *dpi;
  return ScreenDpi();
}

// Watches the XSETTINGS owner's window, whichever daemon holds it now.
void FollowXSettingsOwner() {
  watch.xsettingsOwner = XGetSelectionOwner(fl_display, watch.xsettingsSelection);
  if (watch.xsettingsOwner) XSelectInput(fl_display, watch.xsettingsOwner, PropertyChangeMask | StructureNotifyMask);
}

void ApplyWhenReleased(void*);

void Offer(int dpi) {
  if (dpi == watch.stated && !watch.pending) return;
  // A press already on a button is released on that button: the windows
  // change once the mouse button is up.
  if (Fl::pushed() && Fl::event_buttons()) {
    if (!watch.pending) Fl::add_check(ApplyWhenReleased);
    watch.pending = dpi;
    return;
  }
  if (watch.pending) Fl::remove_check(ApplyWhenReleased);
  watch.pending = 0;
  if (dpi == watch.stated) return;
  watch.stated = dpi;
  watch.changed(dpi);
}

void ApplyWhenReleased(void*) {
  if (watch.pending && !(Fl::pushed() && Fl::event_buttons())) Offer(watch.pending);
}

void ReadAgain() {
  const std::string resources = RootResources();
  const std::optional<std::string> block = XSettingsBlock(watch.xsettingsOwner);
  const DesktopColours colours = ColoursFrom(resources.c_str(), block, watch.portalHighContrast);
  // The colours at once, a press held or not: nothing moves with them.
  if (watch.coloursChanged && !(colours == Colours())) {
    SetColours(colours);
    watch.coloursChanged();
  }
  Offer(DpiFrom(resources.c_str(), block));
}

int WatchedEvent(void* event, void*) {
  const XEvent& e = *static_cast<const XEvent*>(event);
  if (e.type == PropertyNotify && e.xproperty.window == watch.root && e.xproperty.atom == watch.resourceManager) {
    ReadAgain();
  } else if (e.type == PropertyNotify && e.xproperty.window == watch.xsettingsOwner &&
             e.xproperty.atom == watch.xsettingsProperty) {
    ReadAgain();
  } else if (e.type == ClientMessage && e.xclient.window == watch.root && e.xclient.message_type == watch.manager &&
             static_cast<Atom>(e.xclient.data.l[1]) == watch.xsettingsSelection) {
    FollowXSettingsOwner();  // a settings daemon has started
    ReadAgain();
  } else if (e.type == DestroyNotify && watch.xsettingsOwner && e.xdestroywindow.window == watch.xsettingsOwner) {
    FollowXSettingsOwner();  // the daemon has ended, or handed over
    ReadAgain();
  }
  return 0;  // FLTK sees every event as before
}

void TakePortalContrast(bool high) {
  watch.portalHighContrast = high;
  ReadAgain();
}

}  // namespace

std::optional<double> XftDpiOfResources(const char* resources) {
  if (!resources || !*resources) return std::nullopt;
  static const bool initialised = (XrmInitialize(), true);
  (void)initialised;
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (!database) return std::nullopt;
  char* type = nullptr;
  XrmValue value{};
  std::optional<double> dpi;
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    std::string text(value.addr, value.size);
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    if (end != text.c_str()) dpi = number;
  }
  XrmDestroyDatabase(database);
  return dpi;
}

namespace {
// The XSETTINGS read for the starting colours, handed to the reading of the
// starting scale that follows at once: one read, a round trip or three, for
// both.
std::optional<std::optional<std::string>> startingBlock;
}  // namespace

int StartingDpi() {
  OpenDisplay();
  std::optional<std::optional<std::string>> block = std::exchange(startingBlock, std::nullopt);
  if (std::optional<int> dpi = Credible(XftDpiOfResources(XResourceManagerString(fl_display)))) return *dpi;
  return DpiFrom(nullptr, block ? *block : XSettingsBlock(XGetSelectionOwner(fl_display, XSettingsSelection())));
}

DesktopColours StartingColours() {
  OpenDisplay();
  startingBlock = XSettingsBlock(XGetSelectionOwner(fl_display, XSettingsSelection()));
  // The portal is heard only after the first frame (FollowDesktop).
  return ColoursFrom(XResourceManagerString(fl_display), *startingBlock, false);
}

void FollowDesktop(void (*changed)(int dpi), void (*coloursChanged)()) {
  if (!watch.changed) {
    watch.root = RootWindow(fl_display, fl_screen);
    watch.resourceManager = XInternAtom(fl_display, "RESOURCE_MANAGER", False);
    watch.xsettingsSelection = XSettingsSelection();
    watch.xsettingsProperty = XInternAtom(fl_display, "_XSETTINGS_SETTINGS", False);
    watch.manager = XInternAtom(fl_display, "MANAGER", False);
    // FLTK watches the root window's properties for the work area already; a
    // settings daemon that starts announces itself to the root's structure.
    XSelectInput(fl_display, watch.root, PropertyChangeMask | StructureNotifyMask);
    Fl::add_system_handler(WatchedEvent, nullptr);
    FollowXSettingsOwner();
    FollowPortalContrast(TakePortalContrast);
  }
  watch.changed = changed;
  watch.coloursChanged = coloursChanged;
  watch.stated = Dpi();
  // What changed while the first frame was drawn.
  ReadAgain();
}

}  // namespace fltk_backend
