# Recordings (--record): video, GIF and APNG through FFmpeg's libraries
# (src/host/record/av/). What needs no FFmpeg (formats, frame timing, indexed
# pictures) is part of intro_host; without FFmpeg the build goes on, and
# introplay says that --record is not built in.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(FFMPEG QUIET IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
endif()

if(TARGET intro_host)
  file(GLOB RECORD_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/host/record/*.cpp)
  list(FILTER RECORD_SOURCES EXCLUDE REGEX ".*/recording_unavailable\\.cpp$")
  file(GLOB RECORD_AV_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/host/record/av/*.cpp)
  target_sources(intro_host PRIVATE ${RECORD_SOURCES})
  if(TARGET PkgConfig::FFMPEG AND RECORD_AV_SOURCES)
    add_library(intro_record STATIC ${RECORD_AV_SOURCES})
    target_include_directories(intro_record PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(intro_record PUBLIC intro_host PkgConfig::FFMPEG)
    # intro_host calls into the recorder and the recorder uses intro_host:
    # link them as the pair they are.
    target_link_libraries(intro_host PUBLIC intro_record)
    if(TARGET introplay)
      target_link_libraries(introplay PRIVATE intro_record)
    endif()
  else()
    message(STATUS "FFmpeg's libraries (libavformat, libavcodec, libswscale, libavutil) not "
                   "found: introplay is built without --record")
    target_sources(intro_host PRIVATE ${CMAKE_SOURCE_DIR}/src/host/record/recording_unavailable.cpp)
  endif()
endif()
