# Recordings (--record, F9 in the window): video, GIF and APNG through
# FFmpeg's libraries (src/host/record/av/), above the run's outputs, whose
# recording it makes. The build takes FFmpeg's headers; the program opens the
# libraries when a recording starts (av_library.h), so that it starts and
# plays without them. Without FFmpeg's headers the build goes on, and
# introplay says that recording is not built in.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(FFMPEG QUIET IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
endif()

file(GLOB RECORD_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/host/record/*.cpp)
list(FILTER RECORD_SOURCES EXCLUDE REGEX ".*/recording_unavailable\\.cpp$")
file(GLOB RECORD_AV_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/host/record/av/*.cpp)
add_library(intro_record STATIC ${RECORD_SOURCES})
target_include_directories(intro_record PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(intro_record PUBLIC intro_outputs)
if(TARGET PkgConfig::FFMPEG AND RECORD_AV_SOURCES)
  target_sources(intro_record PRIVATE ${RECORD_AV_SOURCES})
  target_include_directories(intro_record SYSTEM PRIVATE ${FFMPEG_INCLUDE_DIRS})
  target_link_libraries(intro_record PRIVATE ${CMAKE_DL_LIBS})
  set(INTRO_RECORDS ON)
else()
  message(STATUS "FFmpeg's libraries (libavformat, libavcodec, libswscale, libavutil) not "
                 "found: introplay is built without --record")
  target_sources(intro_record PRIVATE ${CMAKE_SOURCE_DIR}/src/host/record/recording_unavailable.cpp)
  set(INTRO_RECORDS OFF)
endif()
target_link_libraries(intro_host INTERFACE intro_record)
list(APPEND INTRO_HOST_LIBRARIES intro_record)
