# The studio's core: the builder's core (src/authoring/project and the
# folders below it) compiled to WebAssembly by emscripten in a build of its
# own (src/authoring/studio/CMakeLists.txt), as web/studio_core.js with the
# WebAssembly inside. Its C libraries are compiled from Debian's source
# packages of the versions the native build links, so that its images equal
# introbuild's byte for byte. Without emscripten, or without the sources, the
# build goes on without it.
option(INTRO_STUDIO "Build the studio's core for WebAssembly (needs emscripten)" ON)

set(STUDIO_SOURCE_DIR ${CMAKE_SOURCE_DIR}/src/authoring/studio)
set(STUDIO_WASM_DIR ${CMAKE_BINARY_DIR}/web/studio)
set(INTRO_STUDIO_CORE OFF)
if(INTRO_STUDIO AND INTRO_EMCMAKE AND INTRO_NODE AND INTRO_NODE_MODULES AND TARGET intro_authoring_project)
  include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)
  set(studio_sources "")
  set(studio_missing "")
  foreach(entry ZLIB:zlib:zlib1g-dev PNG:libpng1.6:libpng-dev GIF:giflib:libgif-dev
                IMAGEQUANT:libimagequant:libimagequant-dev)
    string(REPLACE ":" ";" entry ${entry})
    list(GET entry 0 name)
    list(GET entry 1 package)
    list(GET entry 2 binary)
    intro_debian_source(${package} source ${binary})
    if(NOT source)
      set(studio_missing ${source_FAILURE})
      break()
    endif()
    list(APPEND studio_sources -DINTRO_${name}_SOURCE=${source})
  endforeach()
  if(studio_missing)
    message(STATUS "the studio's core is not built: ${studio_missing}")
  else()
    include(ExternalProject)
    ExternalProject_Add(studio_core_wasm
      SOURCE_DIR ${STUDIO_SOURCE_DIR}
      BINARY_DIR ${STUDIO_WASM_DIR}
      CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${INTRO_NODE_MODULES}
        ${INTRO_EMCMAKE} ${CMAKE_COMMAND} -S ${STUDIO_SOURCE_DIR} -B ${STUDIO_WASM_DIR}
        -DCMAKE_BUILD_TYPE=Release -DINTRO_SOURCE_DIR=${CMAKE_SOURCE_DIR}
        -DINTRO_NODE_MODULES=${INTRO_NODE_MODULES}
        -DINTRO_BUILTIN_ASSETS_SOURCE=${BUILTIN_ASSETS_SOURCE}
        -DINTRO_DOS_PLAYER_SOURCE=${INTRO_DOS_PLAYER_SOURCE} ${studio_sources}
      INSTALL_COMMAND ""
      # The sources live in the project's tree: the sub-build decides what is
      # out of date.
      BUILD_ALWAYS ON
      BUILD_BYPRODUCTS ${STUDIO_WASM_DIR}/studio_core_module.js ${STUDIO_WASM_DIR}/studio_core_module.wasm
      USES_TERMINAL_BUILD OFF)
    # The built-in picture and banner are drawn by the native build, for the
    # engine's library.
    add_dependencies(studio_core_wasm intro_engine)
    # The DOS player's bytes too (generated/dos_player_data.cpp), where
    # cmake/Dos.cmake builds it.
    if(TARGET dos_player_data)
      add_dependencies(studio_core_wasm dos_player_data)
    endif()
    add_custom_command(
      OUTPUT ${WEB_DIR}/studio_core.js
      COMMAND ${INTRO_NODE} ${STUDIO_SOURCE_DIR}/assemble_core.mjs
        --glue ${STUDIO_WASM_DIR}/studio_core_module.js --wasm ${STUDIO_WASM_DIR}/studio_core_module.wasm
        --api ${STUDIO_SOURCE_DIR}/studio_core_api.js --out ${WEB_DIR}/studio_core.js
      DEPENDS studio_core_wasm ${STUDIO_WASM_DIR}/studio_core_module.js ${STUDIO_WASM_DIR}/studio_core_module.wasm
        ${STUDIO_SOURCE_DIR}/assemble_core.mjs ${STUDIO_SOURCE_DIR}/studio_core_api.js
      COMMENT "Putting web/studio_core.js together"
      VERBATIM)
    add_custom_target(studio_core ALL DEPENDS ${WEB_DIR}/studio_core.js)
    set(INTRO_STUDIO_CORE ON)

    # Its tests, run by node against introbuild.
    if(INTRO_TESTS)
      enable_testing()
      include(${CMAKE_CURRENT_LIST_DIR}/NodeTests.cmake)
      intro_node_tests(studio studio)
    endif()
  endif()
elseif(INTRO_STUDIO)
  message(STATUS "emscripten (emcmake, node and node-acorn) not found: the studio's core is not built")
endif()
