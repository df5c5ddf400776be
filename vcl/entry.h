#pragma once

// The program's entry point: WinMain for a Windows GUI program, main elsewhere.
// Written here so that the program's own sources need no platform header.
#ifdef _WIN32
struct HINSTANCE__;
#define PROGRAM_ENTRY_POINT \
  extern "C" int __stdcall WinMain(HINSTANCE__*, HINSTANCE__*, char*, int)
#else
#define PROGRAM_ENTRY_POINT int main()
#endif
