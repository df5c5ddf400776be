# The compilers' thread model. posix gives std::thread and std::mutex, which the
# tests use; win32 needs no winpthread, 27 KB of the static exe, and serves a
# program that runs on one thread (the win32 preset's release exe, no tests).
set(MINGW_THREAD_MODEL posix CACHE STRING "Thread model of the MinGW-w64 compilers: posix or win32")
set_property(CACHE MINGW_THREAD_MODEL PROPERTY STRINGS posix win32)
# The checks CMake compiles use the same compilers.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MINGW_THREAD_MODEL)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-${MINGW_THREAD_MODEL})
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-${MINGW_THREAD_MODEL})
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
