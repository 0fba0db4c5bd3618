# The studio's page: src/authoring/studio/page bundled by esbuild (npm ci
# installs it and CodeMirror) with the web player's engine, the builder's
# core (web/studio_core.js) and the player's page template into one HTML
# file, web/studio.html, which introbuild carries for `introbuild studio`.
# Without any of them the build goes on, and `introbuild studio` says the
# studio is not built in.
set(STUDIO_PAGE_DIR ${CMAKE_SOURCE_DIR}/src/authoring/studio/page)
set(INTRO_STUDIO_PAGE OFF)
if(NOT TARGET intro_authoring_cli)
  return()
endif()
if(INTRO_WEB_PLAYER AND INTRO_STUDIO_CORE AND EXISTS ${CMAKE_SOURCE_DIR}/node_modules/esbuild/package.json
   AND EXISTS ${CMAKE_SOURCE_DIR}/node_modules/@codemirror/view/package.json)
  set(STUDIO_PAGE_CPP ${CMAKE_BINARY_DIR}/generated/studio_page_data.cpp)
  file(GLOB STUDIO_PAGE_SOURCES CONFIGURE_DEPENDS ${STUDIO_PAGE_DIR}/*.js ${STUDIO_PAGE_DIR}/*.mjs
       ${STUDIO_PAGE_DIR}/*.html ${STUDIO_PAGE_DIR}/*.css ${WEB_SOURCE_DIR}/page/*.js)
  add_custom_command(
    OUTPUT ${WEB_DIR}/studio.html ${STUDIO_PAGE_CPP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${INTRO_NODE} ${STUDIO_PAGE_DIR}/assemble_studio.mjs --studio ${STUDIO_PAGE_DIR}
      --player-page ${WEB_SOURCE_DIR}/page --glue ${WASM_DIR}/introplayer.js
      --core ${WEB_DIR}/studio_core.js
      --template ${WEB_DIR}/page_template.html --html ${WEB_DIR}/studio.html --cpp ${STUDIO_PAGE_CPP}
    DEPENDS ${STUDIO_PAGE_SOURCES} ${WASM_DIR}/introplayer.js ${WASM_DIR}/introplayer.wasm
      ${WEB_DIR}/studio_core.js ${WEB_DIR}/page_template.html ${CMAKE_SOURCE_DIR}/package-lock.json
    COMMENT "Putting the studio's page together"
    VERBATIM)
  # The engine, the core and the player's template are made by their own
  # targets first, so that their rules run once.
  add_custom_target(studio_page DEPENDS ${WEB_DIR}/studio.html ${STUDIO_PAGE_CPP})
  add_dependencies(studio_page web_wasm studio_core intro_web_page)
  target_sources(intro_authoring_cli PRIVATE ${STUDIO_PAGE_CPP})
  add_dependencies(intro_authoring_cli studio_page)
  set(INTRO_STUDIO_PAGE ON)
else()
  message(STATUS "the studio's page is not built (it needs the web player, the studio's core and npm ci)")
  target_sources(intro_authoring_cli PRIVATE ${STUDIO_PAGE_DIR}/studio_page_unavailable.cpp)
endif()
