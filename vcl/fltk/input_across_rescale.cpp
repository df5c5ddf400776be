#include "vcl/fltk/input_across_rescale.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <algorithm>
#include <vector>

namespace fltk_backend {

namespace {

// Input the server sent before it had carried out `serial` belongs to the
// layout at `dpi`. Events arrive in the order they were sent, so a cut is
// let go once an event after it arrives.
struct Cut {
  unsigned long serial;
  int dpi;
};
std::vector<Cut> cuts;
int dpiNow = 0;
// A press aimed at an earlier layout is released against that layout too,
// wherever the server sends the release from: the DPI it was aimed at.
int pressAimedAt = 0;

int CarryOver(void* event, void*) {
  XEvent& e = *static_cast<XEvent*>(event);
  const unsigned long serial = e.xany.serial;
  auto cut = std::find_if(cuts.begin(), cuts.end(), [serial](const Cut& c) { return serial < c.serial; });
  int dpiThen = cut == cuts.end() ? dpiNow : cut->dpi;
  cuts.erase(cuts.begin(), cut);
  if (e.type == ButtonPress) pressAimedAt = dpiThen;
  const bool held = e.type == ButtonRelease ||
                    (e.type == MotionNotify && (e.xmotion.state & (Button1Mask | Button2Mask | Button3Mask)));
  if (held && pressAimedAt) dpiThen = pressAimedAt;
  if (e.type == ButtonRelease) pressAimedAt = 0;
  if (dpiThen == dpiNow) return 0;
  int *x = nullptr, *y = nullptr;
  switch (e.type) {
    case ButtonPress:
    case ButtonRelease:
      x = &e.xbutton.x, y = &e.xbutton.y;
      break;
    case MotionNotify:
      x = &e.xmotion.x, y = &e.xmotion.y;
      break;
    case EnterNotify:
    case LeaveNotify:
      x = &e.xcrossing.x, y = &e.xcrossing.y;
      break;
    default:
      return 0;
  }
  if (!fl_find(e.xany.window)) return 0;
  // Every window keeps its top-left corner and scales its layout about it.
  *x = (*x * dpiNow + dpiThen / 2) / dpiThen;
  *y = (*y * dpiNow + dpiThen / 2) / dpiThen;
  return 0;
}

}  // namespace

void TookDpi(int dpiBefore, int dpiAfter) {
  static const bool handling = (Fl::add_system_handler(CarryOver, nullptr), true);
  (void)handling;
  // The last request sent: the last of the drawing at the new scale.
  cuts.push_back({NextRequest(fl_display) - 1, dpiBefore});
  dpiNow = dpiAfter;
}

}  // namespace fltk_backend
