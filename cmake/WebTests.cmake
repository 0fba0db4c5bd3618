# The web player's tests: the stack switch on its own (node), and the page in
# Debian's chromium driven by playwright-core (npm ci installs it; without it
# or without a chromium the page tests report themselves skipped).
if(NOT INTRO_TESTS OR NOT INTRO_WEB_PLAYER)
  return()
endif()
enable_testing()

add_test(NAME web.engine_stack COMMAND ${INTRO_NODE} ${WASM_DIR}/engine_stack_test.js)

include(${CMAKE_CURRENT_LIST_DIR}/NodeTests.cmake)
intro_node_tests(web web)
