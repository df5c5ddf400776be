// The stack protector's canary and what ends the program when a canary or a
// checked buffer is found overwritten.
//
// GCC's libssp, which the driver would link for -fstack-protector, draws the
// canary as the program starts through CryptAcquireContext: the system then
// loads its RSA provider and the cryptography DLLs behind it (rsaenh, crypt32,
// bcrypt) for eight random bytes, a tenth of the program's start under Wine.
// These definitions take libssp's place at link time (CMakeLists.txt links
// the object into every executable of the backend): the canary comes from the
// system's random source through the C runtime's rand_s (RtlGenRandom, in a
// DLL every program loads anyway), and an overwritten stack or buffer ends
// the process at once, as the system's own /GS check does.

#define _CRT_RAND_S
#include <windows.h>

#include <cstdint>
#include <cstdlib>

extern "C" {

std::uintptr_t __stack_chk_guard = 0;

// No stack protector here: this sets the canary the check compares with.
__attribute__((constructor(101), no_stack_protector)) static void DrawCanary() {
  std::uintptr_t value = 0;
  for (std::size_t i = 0; i < sizeof value / sizeof(unsigned int); ++i) {
    unsigned int part = 0;
    if (rand_s(&part) != 0) {
      // No random source: what differs between starts, as libssp does
      // without one.
      LARGE_INTEGER now{};
      QueryPerformanceCounter(&now);
      part = static_cast<unsigned int>(now.QuadPart) ^ GetCurrentProcessId() ^
             static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(&part));
    }
    value = (value << 16 << 16) | part;
  }
  // Its lowest byte zero, as the GNU C library makes it: a string copy that
  // runs over cannot write the canary whole.
  __stack_chk_guard = value & ~static_cast<std::uintptr_t>(0xFF);
}

// Said to a debugger, the only reader a program without a console has, and
// ended with STATUS_STACK_BUFFER_OVERRUN, the status the system's own check
// ends with: at once, running nothing more of a process whose stack is not
// to be trusted.
[[noreturn]] static void EndOverrun(const char* what) {
  OutputDebugStringA(what);
  TerminateProcess(GetCurrentProcess(), 0xC0000409);
  std::abort();
}

[[noreturn]] void __stack_chk_fail() { EndOverrun("*** stack smashing detected ***: terminated\n"); }
// What the checked string and memory functions (_FORTIFY_SOURCE) call.
[[noreturn]] void __chk_fail() { EndOverrun("*** buffer overflow detected ***: terminated\n"); }

}  // extern "C"
