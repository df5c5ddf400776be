# The same sources make the same bytes, wherever and whenever they are built.
# No path of the builder's machine in debug info or __FILE__: the sources
# are "." (and a build tree outside them "build").
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE binary_inside)
if(NOT binary_inside)
  add_compile_options(-ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
# Directories that install() makes have these modes, not the umask's.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(WIN32)
  # No link time in the PE header.
  add_link_options(-Wl,--no-insert-timestamp)
endif()
