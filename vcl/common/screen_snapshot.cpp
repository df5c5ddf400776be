/*
 * Lets several screen reads share one capture. While a ScreenSnapshot lives, ScreenPixels cuts the
 * areas asked for out of its pixels; without one, or for an area not wholly inside it, the screen
 * is read afresh. Each thread has a single slot for the capture, so snapshots are not meant to
 * nest.
 */
#include "vcl/common/screen_snapshot.h"

namespace vcl::testing {

namespace {

struct Held {
  bool active = false;
  ScreenRect area{};
  std::vector<std::uint32_t> pixels;
};
thread_local Held held;

bool Within(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

}  // namespace

ScreenSnapshot::ScreenSnapshot(const ScreenRect& area) {
  held.pixels = ReadScreen(area);
  held.area = area;
  held.active = true;
}

ScreenSnapshot::~ScreenSnapshot() {
  held.active = false;
  held.pixels.clear();
}

std::vector<std::uint32_t> ScreenPixels(const ScreenRect& area) {
  if (!held.active || !Within(area, held.area)) return ReadScreen(area);
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(area.width) * area.height);
  for (int y = area.top; y < area.top + area.height; ++y) {
    // Rows lie end to end, held.area.width pixels each. With a held area at left 10, top 20, width
    // 100, an area at left 15, top 22, width 3 starts with pixels 205 to 207.
    const auto row = held.pixels.begin() + static_cast<std::ptrdiff_t>(y - held.area.top) * held.area.width;
    pixels.insert(pixels.end(), row + (area.left - held.area.left), row + (area.left - held.area.left + area.width));
  }
  return pixels;
}

}  // namespace vcl::testing
