// What ends a window-system program when an exception escapes everything.
//
// libstdc++'s default terminate handler prints the exception's demangled type
// name to stderr, then calls abort(). A program without a console has no
// stderr that anyone reads, and that handler's demangler is some 46 KB of the
// statically linked exe. This definition takes its place at link time: the
// same abort(), without the print. CMakeLists.txt links it into the GUI
// executables only; the console test programs keep the printed name.

#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
