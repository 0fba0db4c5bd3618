# The authoring tools: converters from the author's files (songs, scripts,
# fonts, manifests) to the parts of an image, and the introbuild command.
find_package(PkgConfig REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(TOMLPP REQUIRED IMPORTED_TARGET tomlplusplus)
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)
find_package(GIF REQUIRED)
find_package(ZLIB REQUIRED)

# One library a folder, each linking only the folders below it:
#   common            the errors and the kinds of input every part shares
#   song, picture,    the converters from the author's files to the parts of
#   font, script      an image, knowing nothing of one another
#   project           the core: the manifest, and the build, check, extract
#                     and new project made of them, from bytes to bytes, with
#                     no file system and no console (a web page can use it)
#   cli               introbuild's command line and the preview: the files,
#                     their confinement and safe writing, the console
function(intro_authoring_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/authoring/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/cli/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()


find_package(PNG REQUIRED)
intro_authoring_library(intro_authoring_common common)
intro_authoring_library(intro_authoring_song song intro_authoring_common intro_engine)
intro_authoring_library(intro_authoring_picture picture intro_authoring_common intro_engine
  PkgConfig::STB PkgConfig::IMAGEQUANT GIF::GIF PNG::PNG ${CMAKE_DL_LIBS})
intro_authoring_library(intro_authoring_font font intro_authoring_common intro_engine PkgConfig::STB ZLIB::ZLIB)
intro_authoring_library(intro_authoring_script script intro_authoring_common intro_engine)
intro_authoring_library(intro_authoring_project project intro_authoring_song intro_authoring_picture
  intro_authoring_font intro_authoring_script intro_authoring_common intro_engine intro_host_text
  PkgConfig::TOMLPP)
intro_authoring_library(intro_authoring_cli cli intro_authoring_project intro_host)
# All of the builder, for the tests and the fuzzers.
set(INTRO_AUTHORING_LIBRARIES intro_host_text intro_authoring_common intro_authoring_song
  intro_authoring_picture intro_authoring_font intro_authoring_script intro_authoring_project
  intro_authoring_cli)
add_library(intro_authoring INTERFACE)
target_link_libraries(intro_authoring INTERFACE intro_authoring_cli)

# The core and what it links read no file and write to no console: none of
# their sources includes the file system, file or console streams, or
# anything of the host but its two text functions.
foreach(folder common song picture font script project)
  file(GLOB core_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/authoring/${folder}/*)
  foreach(core_file ${core_files})
    file(STRINGS ${core_file} includes REGEX "^#include ")
    list(FILTER includes INCLUDE REGEX "[<\"](filesystem|fstream|iostream|host/.*)[>\"]")
    list(FILTER includes EXCLUDE REGEX "\"host/text/[a-z_]+\\.h\"")
    if(includes)
      message(FATAL_ERROR "${core_file}: the builder's core reads no files and writes to no console, "
                          "but includes ${includes}")
    endif()
  endforeach()
endforeach()

if(EXISTS ${CMAKE_SOURCE_DIR}/src/authoring/cli/main.cpp)
  add_executable(introbuild src/authoring/cli/main.cpp)
  target_link_libraries(introbuild PRIVATE intro_authoring_cli)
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
