#pragma once

// What each backend's test driver gives the shared screen reading
// (screen_snapshot.cpp): the screen area read from the window system now.

#include <cstdint>
#include <vector>

#include "vcl/testing.h"

namespace vcl::testing {

std::vector<std::uint32_t> ReadScreen(const ScreenRect& area);

}  // namespace vcl::testing
