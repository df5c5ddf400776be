#pragma once

// Which events the desktop's screen readers have asked the registry for.
// Events go to those alone, and none at all while nobody listens, as GTK 4
// and the toolkits' bridges do: a session with no reader running pays nothing
// for a window's change.

#include <string_view>

#include "vcl/fltk/atspi/libdbus.h"

namespace fltk_backend::atspi {

// Once connected: watches the registry's news of listeners coming and going,
// and asks it (without waiting) which are registered now.
void FollowListeners();
// A registry's signal about listeners, taken in; false for any other message.
bool TakeListenerNews(DBusMessage* message);
void ForgetListeners();

bool AnyoneListens();
// Whether an event of this interface ("org.a11y.atspi.Event.Object"), member
// ("StateChanged") and detail ("showing") has a listener.
bool Listened(std::string_view interface, std::string_view member, std::string_view detail);

// Called as the first listener comes, and as the last goes.
void ListenersChanged(bool anyone);

}  // namespace fltk_backend::atspi
