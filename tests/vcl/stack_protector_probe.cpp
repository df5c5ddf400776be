// A console program with the backend's stack protector, for its test:
//   stack_protector_probe canary     prints the canary it started with
//   stack_protector_probe overrun N  writes N bytes into an 8-byte buffer
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" std::uintptr_t __stack_chk_guard;

namespace {

// A loop the string functions' checks do not see: only the canary can tell.
__attribute__((noinline)) int Overrun(int bytes) {
  char buffer[8];
  volatile char* bytesOf = buffer;
  for (int i = 0; i < bytes; ++i) bytesOf[i] = 'x';
  return buffer[0];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "canary") == 0) {
    std::printf("%llx\n", static_cast<unsigned long long>(__stack_chk_guard));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "overrun") == 0) {
    std::printf("%d\n", Overrun(std::atoi(argv[2])));
    return 0;
  }
  return 2;
}
