# Release builds with GCC are optimised across files at link time: the
# player's calls through the seam then reach the PC model's short paths
# inlined (see src/pc/pc_model.cpp), and the whole player runs about a fifth
# faster. -DCMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE=OFF builds without.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT DEFINED CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT INTRO_LTO_SUPPORTED OUTPUT INTRO_LTO_WHY LANGUAGES CXX)
  if(INTRO_LTO_SUPPORTED)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
  else()
    message(STATUS "Release builds without link-time optimisation: ${INTRO_LTO_WHY}")
  endif()
endif()
