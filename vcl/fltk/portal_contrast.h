#pragma once

// The desktop portal's org.freedesktop.appearance "contrast" (1: the user
// asks for high contrast), where a portal serves it on the session bus:
// GNOME's accessibility switch, KDE's contrast setting. Read once the first
// frame is drawn, on a thread of its own that alone talks to the bus, and
// followed through the portal's SettingChanged; the main thread never waits.

namespace fltk_backend {

// Calls `changed` on the main thread with the portal's first answer, then
// with every change. Where there is no session bus, no libdbus-1, or no
// portal that serves the setting, it is never called and nothing stays open.
void FollowPortalContrast(void (*changed)(bool high));

}  // namespace fltk_backend
