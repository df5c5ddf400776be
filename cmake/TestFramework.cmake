# GoogleTest: Debian's build natively; for the MinGW presets the same version,
# built from the sources Debian's googletest package ships.
if(CMAKE_CROSSCOMPILING)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Tests of the Windows build run under wine64, each on a desktop and in a
  # copy of the tests' prefix of its own (the wine_prefix test makes it).
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-test.sh ${CMAKE_BINARY_DIR}/wineprefix)
else()
  find_package(GTest REQUIRED)
endif()
find_package(Threads REQUIRED)

# The private desktop every test that shows a window runs on: its own X
# server, and what else it asks for (cmake/test-desktop.sh).
set(QUIRANDEL_TEST_DESKTOP ${CMAKE_CURRENT_LIST_DIR}/test-desktop.sh)

# A test program registered as one test, on a desktop of its own at 96 DPI.
# The Windows ones run under Wine (the emulator), in a copy of the prefix
# that the wine_prefix fixture (tests/wine) prepares.
function(quirandel_add_test name)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix)
  else()
    add_test(NAME ${name} COMMAND ${QUIRANDEL_TEST_DESKTOP} none 96 $<TARGET_FILE:${name}>)
  endif()
endfunction()

# Gives each test of this directory a folder of its own for what it writes
# (screenshots): QUIRANDEL_OUTPUT_DIR, build/PRESET/test-output/NAME. Called last in
# each tests/ folder, once its tests are added.
function(quirandel_test_outputs)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT QUIRANDEL_OUTPUT_DIR=${CMAKE_BINARY_DIR}/test-output/${test})
  endforeach()
endfunction()
