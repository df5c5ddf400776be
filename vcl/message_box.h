#pragma once

// The message-box flags and results the program uses, with the window system's
// values. A backend that includes the window system's headers first keeps theirs.
#ifndef MB_OKCANCEL
inline constexpr unsigned MB_OKCANCEL = 0x00000001;
#endif
#ifndef IDOK
inline constexpr int IDOK = 1;
#endif
#ifndef IDCANCEL
inline constexpr int IDCANCEL = 2;
#endif
