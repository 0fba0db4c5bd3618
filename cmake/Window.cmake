# The window player: SDL2 window, renderer, audio and input. Without SDL2 the
# build goes on without it, and introplay says the window is not built in.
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

file(GLOB WINDOW_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/host/window/*.cpp)
if(TARGET SDL2::SDL2 AND TARGET intro_host AND WINDOW_SOURCES)
  add_library(intro_window STATIC ${WINDOW_SOURCES})
  target_include_directories(intro_window PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(intro_window PUBLIC intro_host SDL2::SDL2)
  # Under X11, a window destroyed by another client ends the run as a close.
  find_package(X11 QUIET)
  if(TARGET X11::X11)
    target_link_libraries(intro_window PRIVATE X11::X11)
    target_compile_definitions(intro_window PRIVATE INTRO_X11)
  endif()

  # The program adds the window to the front ends its command line can pick.
  if(TARGET introplay)
    target_link_libraries(introplay PRIVATE intro_window)
    target_compile_definitions(introplay PRIVATE INTRO_WINDOW)
  endif()
else()
  message(STATUS "SDL2 not found: introplay is built without the window player")
endif()
