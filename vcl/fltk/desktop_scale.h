#pragma once

#include <optional>

namespace fltk_backend {

// The DPI the desktop asks for: the root window's Xft.dpi resource (what
// GNOME, KDE, Xfce, Cinnamon and MATE write as the user chooses a scale or a
// text size), else XSETTINGS' Xft/DPI, else the screen's stated millimetres;
// never below 96. The first answer costs no round trip where Xft.dpi is set:
// Xlib read the resources as it connected.
int StartingDpi();

// From the first frame on, calls `changed` with the new DPI whenever the
// desktop states another one (a settings daemon rewriting the resources or
// its XSETTINGS, or a new daemon taking over). Xlib's copy of the resources
// is never refreshed: each change is read from the root window anew.
void FollowDesktopDpi(void (*changed)(int dpi));

// An Xft.dpi value from a resource string, as the desktop wrote it.
std::optional<double> XftDpiOfResources(const char* resources);

}  // namespace fltk_backend
