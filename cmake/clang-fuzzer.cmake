# The fuzz preset's compiler: Debian's clang whose libFuzzer runtime is
# installed (libclang-rt-N-dev; tools/install-deps picks N for the release).
foreach(version IN ITEMS 16 19 18 17)
  find_program(fuzz_clang clang++-${version})
  if(fuzz_clang AND EXISTS /usr/lib/llvm-${version}/lib/clang/${version}/lib/linux/libclang_rt.fuzzer-x86_64.a)
    set(CMAKE_C_COMPILER /usr/bin/clang-${version})
    set(CMAKE_CXX_COMPILER ${fuzz_clang})
    break()
  endif()
  unset(fuzz_clang CACHE)
endforeach()
if(NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "No clang with libFuzzer: tools/install-deps test installs it")
endif()
