#include "vcl/common/work_area.h"

#include <algorithm>

namespace {

// One axis: the frame's start on [areaStart, areaStart + areaSize).
int KeptOnSpan(int start, int size, int areaStart, int areaSize) {
  if (size >= areaSize) return areaStart;
  return std::clamp(start, areaStart, areaStart + areaSize - size);
}

}  // namespace

TBounds KeptOnWorkArea(const TBounds& frame, const TBounds& workArea) {
  if (workArea.width <= 0 || workArea.height <= 0) return frame;  // nothing known: left as it is
  return {KeptOnSpan(frame.left, frame.width, workArea.left, workArea.width),
          KeptOnSpan(frame.top, frame.height, workArea.top, workArea.height), frame.width, frame.height};
}

