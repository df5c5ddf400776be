#pragma once

#include <optional>

#include "vcl/fltk/desktop_colours.h"

namespace fltk_backend {

// The DPI the desktop asks for: the root window's Xft.dpi resource (what
// GNOME, KDE, Xfce, Cinnamon and MATE write as the user chooses a scale or a
// text size), else XSETTINGS' Xft/DPI, else the screen's stated millimetres;
// never below 96. The first answer costs no round trip where Xft.dpi is set:
// Xlib read the resources as it connected.
int StartingDpi();

// The colours the desktop states as the program starts (desktop_colours.h).
DesktopColours StartingColours();

// From the first frame on, calls `changed` with the new DPI whenever the
// desktop states another one (a settings daemon rewriting the resources or
// its XSETTINGS, or a new daemon taking over), and `coloursChanged` once the
// colours it states have changed and are in force (SetColours), the desktop
// portal's contrast among them. Xlib's copy
// of the resources is never refreshed: each change is read from the root
// window anew.
void FollowDesktop(void (*changed)(int dpi), void (*coloursChanged)());

// An Xft.dpi value from a resource string, as the desktop wrote it.
std::optional<double> XftDpiOfResources(const char* resources);

}  // namespace fltk_backend
