# Hardened binaries on both platforms, as Debian builds its own packages where
# the toolchain allows.
if(WIN32)
  # One static exe that imports system DLLs only.
  add_link_options(-static -Wl,--dynamicbase -Wl,--nxcompat)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(-Wl,--high-entropy-va)
  endif()
  # Canaries, and the string and memory functions checked against the size of
  # their buffers. The driver links GCC's libssp, which holds (with MinGW-w64
  # 10) the checked functions, when the link line names the stack protector
  # too: statically, like everything else. The canary and what ends the
  # program when one is overwritten are the program's own
  # (vcl/win32/stack_protector.cpp), drawn from the C runtime.
  # Not taken: stack clash probes, which Windows code has anyway (___chkstk_ms
  # touches every page of a frame larger than one, as the system's guard page
  # requires) and which MinGW-w64 GCC 12 cannot compile for x86_64 (it crashes
  # writing the SEH unwind data of a large frame); -fcf-protection, since
  # Windows checks no branch targets and turns its shadow stack on by a mark
  # in the exe that GNU ld (2.40, 2.44) cannot write; Control Flow Guard,
  # which GCC does not implement.
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
else()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  add_compile_options(-fstack-protector-strong -fstack-clash-protection)
  # Indirect branches land only on ENDBR64 and returns can be checked against
  # a shadow stack. The program is marked for both only when every object it
  # links is: the C library's start files of Debian 12 and 13 are not.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$")
    add_compile_options(-fcf-protection=full)
  endif()
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
