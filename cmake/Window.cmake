# The window player: SDL2 window, renderer, audio and input. The build takes
# SDL's headers (found in cmake/Host.cmake); the program opens SDL itself when
# a window is asked for (window/sdl_library.h), so that it starts without it
# and plays headless where it is not installed. Without SDL's headers the
# build goes on without the window, and introplay says it is not built in.
file(GLOB WINDOW_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/host/window/*.cpp)
if(TARGET SDL2::SDL2 AND TARGET intro_outputs AND WINDOW_SOURCES)
  add_library(intro_window STATIC ${WINDOW_SOURCES})
  target_include_directories(intro_window PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_include_directories(intro_window SYSTEM PUBLIC
    $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(intro_window PUBLIC intro_outputs intro_record PRIVATE ${CMAKE_DL_LIBS})
  target_link_libraries(intro_host INTERFACE intro_window)
  list(APPEND INTRO_HOST_LIBRARIES intro_window)
  # Under X11, a window destroyed by another client ends the run as a close
  # (through the Xlib SDL opens).
  find_package(X11 QUIET)
  if(X11_FOUND)
    target_include_directories(intro_window SYSTEM PRIVATE ${X11_INCLUDE_DIR})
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
