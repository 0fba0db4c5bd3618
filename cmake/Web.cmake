# The web player: the engine and the PC model compiled to WebAssembly by
# emscripten in a build of its own (src/host/web/CMakeLists.txt), put together
# with the page into one HTML file, which introbuild carries for `introbuild
# html`; the build also makes web/player.html, the player that takes any
# image. Without emscripten (or the node modules of its optimiser) the build
# goes on without them and `introbuild html` says the player is not built in.
find_package(ZLIB REQUIRED)
option(INTRO_WEB "Build the web player (needs emscripten)" ON)

find_program(INTRO_EMCMAKE emcmake)
find_program(INTRO_NODE NAMES node nodejs)
# Debian keeps the JavaScript modules emscripten's optimiser loads (acorn)
# where node does not look by itself.
find_path(INTRO_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs
          /usr/lib/node_modules NO_DEFAULT_PATH)

set(WEB_DIR ${CMAKE_BINARY_DIR}/web)
set(WEB_SOURCE_DIR ${CMAKE_SOURCE_DIR}/src/host/web)
add_library(intro_web_page STATIC ${WEB_SOURCE_DIR}/page_writer.cpp)
target_include_directories(intro_web_page PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(intro_web_page PUBLIC intro_files intro_picture intro_run)  # zlib comes with intro_files

if(INTRO_WEB AND INTRO_EMCMAKE AND INTRO_NODE AND INTRO_NODE_MODULES)
  include(ExternalProject)
  set(WASM_DIR ${WEB_DIR}/wasm)
  ExternalProject_Add(web_wasm
    SOURCE_DIR ${WEB_SOURCE_DIR}
    BINARY_DIR ${WASM_DIR}
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${INTRO_NODE_MODULES}
      ${INTRO_EMCMAKE} ${CMAKE_COMMAND} -S ${WEB_SOURCE_DIR} -B ${WASM_DIR}
      -DCMAKE_BUILD_TYPE=Release -DINTRO_SOURCE_DIR=${CMAKE_SOURCE_DIR}
      -DINTRO_NODE_MODULES=${INTRO_NODE_MODULES}
    INSTALL_COMMAND ""
    # The sources live in the project's tree: the sub-build decides what is
    # out of date.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${WASM_DIR}/introplayer.js ${WASM_DIR}/introplayer.wasm
      ${WASM_DIR}/engine_stack_test.js
    USES_TERMINAL_BUILD OFF)

  file(GLOB PAGE_SOURCES CONFIGURE_DEPENDS ${WEB_SOURCE_DIR}/page/*)
  set(PAGE_TEMPLATE_CPP ${CMAKE_BINARY_DIR}/generated/page_template_data.cpp)
  add_custom_command(
    OUTPUT ${WEB_DIR}/page_template.html ${PAGE_TEMPLATE_CPP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${INTRO_NODE} ${WEB_SOURCE_DIR}/assemble_page.mjs --page ${WEB_SOURCE_DIR}/page
      --glue ${WASM_DIR}/introplayer.js --wasm ${WASM_DIR}/introplayer.wasm
      --html ${WEB_DIR}/page_template.html --cpp ${PAGE_TEMPLATE_CPP}
    DEPENDS web_wasm ${WASM_DIR}/introplayer.js ${WASM_DIR}/introplayer.wasm
      ${WEB_SOURCE_DIR}/assemble_page.mjs ${PAGE_SOURCES}
    COMMENT "Putting the web player's page together"
    VERBATIM)
  target_sources(intro_web_page PRIVATE ${PAGE_TEMPLATE_CPP})
  set(INTRO_WEB_PLAYER ON)
else()
  if(INTRO_WEB)
    message(STATUS "emscripten (emcmake, node and node-acorn) not found: the web player is not "
                   "built and introbuild html says so")
  endif()
  target_sources(intro_web_page PRIVATE ${WEB_SOURCE_DIR}/page_template_unavailable.cpp)
  set(INTRO_WEB_PLAYER OFF)
endif()

if(TARGET intro_authoring_cli)
  target_link_libraries(intro_authoring_cli PUBLIC intro_web_page)
endif()

# web/player.html: the built-in intro, and any image dropped on the page.
if(INTRO_WEB_PLAYER AND TARGET introbuild AND TARGET introplay)
  add_custom_command(
    OUTPUT ${WEB_DIR}/player.html
    COMMAND introplay --write-image ${WEB_DIR}/builtin.img
    COMMAND introbuild html ${WEB_DIR}/builtin.img --open-files --title introplayer
      -o ${WEB_DIR}/player.html
    DEPENDS introplay introbuild
    COMMENT "Making web/player.html"
    VERBATIM)
  add_custom_target(web_player ALL DEPENDS ${WEB_DIR}/player.html)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/WebTests.cmake OPTIONAL)
