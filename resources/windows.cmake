# The Windows resource script, compiled once and linked into every program of
# the Win32 backend (see vcl/win32): the images it names are generated above.
enable_language(RC)
get_property(image_dir GLOBAL PROPERTY QUIRANDEL_IMAGE_DIR)
add_library(quirandel_resources OBJECT ${CMAKE_CURRENT_LIST_DIR}/Quirandel.rc)
# windres takes none of the compilers' warning options.
set_property(TARGET quirandel_resources PROPERTY COMPILE_OPTIONS "")
target_include_directories(quirandel_resources PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${image_dir})
add_dependencies(quirandel_resources quirandel_win_images)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/Quirandel.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_CURRENT_LIST_DIR}/Quirandel.manifest;${image_dir}/icon.ico;${image_dir}/play.bmp;${image_dir}/start.bmp;${image_dir}/stop.bmp;${image_dir}/help.bmp;${image_dir}/ok.bmp;${image_dir}/play_150.bmp;${image_dir}/start_150.bmp;${image_dir}/stop_150.bmp;${image_dir}/help_150.bmp;${image_dir}/ok_150.bmp")
