# The host: the rooms of src/host, each one library that links only the
# ones below it:
#
#   intro_picture   picture/  scalers, indexed pictures, sizes, display geometry
#   intro_files     files/    safe outputs, PNG, WAV, image files, output checks,
#                             usage errors
#   intro_run       run/      the Session, its engine stack, the text screen,
#                             live sources, the key table, a run's options
#   intro_outputs   outputs/  a run's outputs on its timeline (screenshots,
#                             sound, events, the text screen, the recording)
#   intro_record    record/   recordings (cmake/Record.cmake)
#   intro_headless  headless/ the headless front end
#   intro_window    window/   the window player (cmake/Window.cmake)
#   intro_cli       cli/      the command lines, and introplay's
#
# introplay's main puts the program together. intro_host is all of them, for
# what stands above the host (the builder, the tests).
find_package(PNG REQUIRED)
find_package(CLI11 REQUIRED CONFIG)
find_package(ZLIB REQUIRED)
# SDL2: the window player's (cmake/Window.cmake); the key table in run/ reads
# SDL's key codes from its headers alone.
find_package(SDL2 QUIET CONFIG)
if(NOT TARGET SDL2::SDL2)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(SDL2 QUIET IMPORTED_TARGET sdl2)
    if(TARGET PkgConfig::SDL2)
      add_library(SDL2::SDL2 ALIAS PkgConfig::SDL2)
    endif()
  endif()
endif()

set(host_dir ${CMAKE_SOURCE_DIR}/src/host)
function(intro_host_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${host_dir}/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*_main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
endfunction()

# Pure text helpers (the known word nearest a mistyped one, a string in
# quotes), which the builder's core shares without the rest of the host.
intro_host_library(intro_host_text text)
intro_host_library(intro_picture picture)
target_link_libraries(intro_picture PUBLIC pc_model)
# libpng and zlib linked in where their static libraries are installed
# (Debian's -dev packages have them), so that introplay and the standalone
# players need no library beyond the C and C++ runtimes to start.
find_library(INTRO_PNG_STATIC NAMES libpng16.a libpng.a)
find_library(INTRO_ZLIB_STATIC NAMES libz.a)
mark_as_advanced(INTRO_PNG_STATIC INTRO_ZLIB_STATIC)
if(INTRO_PNG_STATIC AND INTRO_ZLIB_STATIC)
  add_library(intro_png_zlib INTERFACE)
  target_include_directories(intro_png_zlib SYSTEM INTERFACE ${PNG_INCLUDE_DIRS} ${ZLIB_INCLUDE_DIRS})
  target_link_libraries(intro_png_zlib INTERFACE ${INTRO_PNG_STATIC} ${INTRO_ZLIB_STATIC} m)
else()
  add_library(intro_png_zlib INTERFACE)
  target_link_libraries(intro_png_zlib INTERFACE PNG::PNG ZLIB::ZLIB)
endif()
intro_host_library(intro_files files)
target_link_libraries(intro_files PUBLIC intro_host_text intro_picture intro_engine intro_png_zlib)
intro_host_library(intro_run run)
target_link_libraries(intro_run PUBLIC intro_files intro_engine pc_model)
if(TARGET SDL2::SDL2)
  target_include_directories(intro_run PUBLIC
    $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
else()
  get_target_property(run_sources intro_run SOURCES)
  list(FILTER run_sources EXCLUDE REGEX ".*/key_map\\.cpp$")
  set_target_properties(intro_run PROPERTIES SOURCES "${run_sources}")
endif()
intro_host_library(intro_outputs outputs)
target_link_libraries(intro_outputs PUBLIC intro_run)
intro_host_library(intro_headless headless)
target_link_libraries(intro_headless PUBLIC intro_outputs)
intro_host_library(intro_cli cli)
target_link_libraries(intro_cli PUBLIC intro_headless intro_record PRIVATE CLI11::CLI11)

set(INTRO_HOST_LIBRARIES intro_picture intro_files intro_run intro_outputs intro_headless intro_cli)
add_library(intro_host INTERFACE)
target_link_libraries(intro_host INTERFACE ${INTRO_HOST_LIBRARIES})

add_executable(introplay ${host_dir}/cli/introplay_main.cpp)
target_link_libraries(introplay PRIVATE intro_cli intro_record)
