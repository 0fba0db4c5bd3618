# The authoring tools: converters from the author's files (songs, scripts,
# fonts, manifests) to the parts of an image, and the introbuild command.
find_package(PkgConfig REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(TOMLPP REQUIRED IMPORTED_TARGET tomlplusplus)

file(GLOB AUTHORING_SOURCES CONFIGURE_DEPENDS src/authoring/*.cpp)
list(FILTER AUTHORING_SOURCES EXCLUDE REGEX ".*/introbuild_main\\.cpp$")
add_library(intro_authoring STATIC ${AUTHORING_SOURCES})
target_include_directories(intro_authoring PUBLIC src)
target_link_libraries(intro_authoring PUBLIC intro_engine intro_host PkgConfig::STB PkgConfig::TOMLPP)

if(EXISTS ${CMAKE_SOURCE_DIR}/src/authoring/introbuild_main.cpp)
  add_executable(introbuild src/authoring/introbuild_main.cpp)
  target_link_libraries(introbuild PRIVATE intro_authoring)
endif()
