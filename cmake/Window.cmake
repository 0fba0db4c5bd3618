# The window player: SDL2 window, renderer, audio and input. Without SDL2
# (found in cmake/Host.cmake) the build goes on without it, and introplay
# says the window is not built in.
file(GLOB WINDOW_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/host/window/*.cpp)
if(TARGET SDL2::SDL2 AND TARGET intro_outputs AND WINDOW_SOURCES)
  add_library(intro_window STATIC ${WINDOW_SOURCES})
  target_include_directories(intro_window PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(intro_window PUBLIC intro_outputs intro_record SDL2::SDL2)
  target_link_libraries(intro_host INTERFACE intro_window)
  list(APPEND INTRO_HOST_LIBRARIES intro_window)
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
