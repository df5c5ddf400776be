#pragma once

#include "vcl/description.h"

// Where a window's frame stands on the screen, in real pixels: the place
// nearest to `frame` that lies whole on `workArea` (the screen less what the
// desktop keeps for its panels), moved as little as it takes. A frame wider
// or taller than the work area starts at its left or top edge, so that the
// title bar and the top-left of the window are the part that shows.
TBounds KeptOnWorkArea(const TBounds& frame, const TBounds& workArea);
