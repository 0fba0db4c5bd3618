# The engine's sources and the PC model's, listed once for the native build
# (CMakeLists.txt) and the WebAssembly one (src/host/web/CMakeLists.txt).
# INTRO_SOURCE_ROOT is the project's source tree.
file(GLOB_RECURSE INTRO_ENGINE_SOURCES CONFIGURE_DEPENDS
  ${INTRO_SOURCE_ROOT}/src/image/*.cpp ${INTRO_SOURCE_ROOT}/src/core/*.cpp
  ${INTRO_SOURCE_ROOT}/src/machine/*.cpp ${INTRO_SOURCE_ROOT}/src/scroller/*.cpp
  ${INTRO_SOURCE_ROOT}/src/palette/*.cpp ${INTRO_SOURCE_ROOT}/src/transitions/*.cpp
  ${INTRO_SOURCE_ROOT}/src/textfx/*.cpp ${INTRO_SOURCE_ROOT}/src/music/*.cpp)
file(GLOB_RECURSE INTRO_PC_SOURCES CONFIGURE_DEPENDS ${INTRO_SOURCE_ROOT}/src/pc/*.cpp)
