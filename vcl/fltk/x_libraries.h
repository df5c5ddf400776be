#pragma once

namespace fltk_backend {

// After the first frame: the changes of the screens followed as FLTK would,
// had it loaded libXrandr as it opened the display (x_libraries.cpp).
void FollowScreenChanges();

}  // namespace fltk_backend
