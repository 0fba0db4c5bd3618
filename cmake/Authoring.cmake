# The authoring tools: converters from the author's files (songs, scripts,
# fonts, manifests) to the parts of an image, and the introbuild command.
find_package(PkgConfig REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(TOMLPP REQUIRED IMPORTED_TARGET tomlplusplus)
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)
find_package(GIF REQUIRED)
find_package(ZLIB REQUIRED)

file(GLOB AUTHORING_SOURCES CONFIGURE_DEPENDS src/authoring/*.cpp)
list(FILTER AUTHORING_SOURCES EXCLUDE REGEX ".*/introbuild_main\\.cpp$")
add_library(intro_authoring STATIC ${AUTHORING_SOURCES})
target_include_directories(intro_authoring PUBLIC src)
target_link_libraries(intro_authoring PUBLIC intro_engine intro_host PkgConfig::STB PkgConfig::TOMLPP
  PkgConfig::IMAGEQUANT GIF::GIF ZLIB::ZLIB ${CMAKE_DL_LIBS})

if(EXISTS ${CMAKE_SOURCE_DIR}/src/authoring/introbuild_main.cpp)
  add_executable(introbuild src/authoring/introbuild_main.cpp)
  target_link_libraries(introbuild PRIVATE intro_authoring)
  # The preview plays in the window player, where it is built.
  if(TARGET intro_window)
    target_link_libraries(introbuild PRIVATE intro_window)
    target_compile_definitions(introbuild PRIVATE INTRO_WINDOW)
  endif()
endif()

# The showcase intro, built from its project by introbuild.
set(SHOWCASE_DIR ${CMAKE_SOURCE_DIR}/examples/showcase)
if(TARGET introbuild AND EXISTS ${SHOWCASE_DIR}/manifest.toml)
  file(GLOB SHOWCASE_INPUTS CONFIGURE_DEPENDS ${SHOWCASE_DIR}/*.toml ${SHOWCASE_DIR}/*.txt
       ${SHOWCASE_DIR}/*.mml ${SHOWCASE_DIR}/*.psf ${SHOWCASE_DIR}/*.png)
  set(SHOWCASE_IMAGE ${CMAKE_BINARY_DIR}/examples/showcase.img)
  add_custom_command(
    OUTPUT ${SHOWCASE_IMAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/examples
    COMMAND introbuild build ${SHOWCASE_DIR}/manifest.toml -o ${SHOWCASE_IMAGE}
    DEPENDS introbuild ${SHOWCASE_INPUTS}
    COMMENT "Building the showcase intro"
    VERBATIM)
  add_custom_target(showcase ALL DEPENDS ${SHOWCASE_IMAGE})

  # What ./play runs: the player with the showcase appended, which plays the
  # showcase when given no image (and any image it is given, as introplay).
  if(TARGET introplay)
    set(SHOWCASE_PLAYER ${CMAKE_BINARY_DIR}/introplay-showcase)
    add_custom_command(
      OUTPUT ${SHOWCASE_PLAYER}
      COMMAND introbuild standalone ${SHOWCASE_IMAGE} -o ${SHOWCASE_PLAYER} --player $<TARGET_FILE:introplay>
      DEPENDS introbuild introplay ${SHOWCASE_IMAGE}
      COMMENT "Making the showcase player"
      VERBATIM)
    add_custom_target(showcase_player ALL DEPENDS ${SHOWCASE_PLAYER})
    # The image is another target's output: without this, a parallel build
    # would run the showcase's build rule twice at once, once for each target.
    add_dependencies(showcase_player showcase)
  endif()
  if(TARGET intro_tests)
    add_dependencies(intro_tests showcase)
  endif()
endif()
