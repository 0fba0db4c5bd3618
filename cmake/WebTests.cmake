# The web player's tests: the stack switch on its own (node), and the page in
# Debian's chromium driven by playwright-core (npm ci installs it; without it
# or without a chromium the page tests report themselves skipped).
if(NOT INTRO_TESTS OR NOT INTRO_WEB_PLAYER)
  return()
endif()
enable_testing()

add_test(NAME web.engine_stack COMMAND ${INTRO_NODE} ${WASM_DIR}/engine_stack_test.js)

file(GLOB WEB_TEST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/web/*.test.mjs)
foreach(test_file ${WEB_TEST_FILES})
  get_filename_component(test_name ${test_file} NAME_WE)
  add_test(NAME web.${test_name} COMMAND ${INTRO_NODE} ${test_file})
  set_tests_properties(web.${test_name} PROPERTIES
    ENVIRONMENT "INTRO_SOURCE_DIR=${CMAKE_SOURCE_DIR};INTRO_BINARY_DIR=${CMAKE_BINARY_DIR}"
    SKIP_RETURN_CODE 77
    # A browser is several processes; the live tests keep time against the clock.
    PROCESSORS 2
    TIMEOUT 180)
endforeach()
