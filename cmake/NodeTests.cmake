# The tests node runs, one folder of tests/ at a time: each NAME.test.mjs is
# the test PREFIX.NAME, told where the sources and the build are (exit code
# 77 reports it skipped: no chromium, or nothing built to test).
function(intro_node_tests prefix folder)
  file(GLOB test_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.test.mjs)
  foreach(test_file ${test_files})
    get_filename_component(test_name ${test_file} NAME_WE)
    add_test(NAME ${prefix}.${test_name} COMMAND ${INTRO_NODE} ${test_file})
    set_tests_properties(${prefix}.${test_name} PROPERTIES
      ENVIRONMENT "INTRO_SOURCE_DIR=${CMAKE_SOURCE_DIR};INTRO_BINARY_DIR=${CMAKE_BINARY_DIR}"
      SKIP_RETURN_CODE 77
      # A browser is several processes; the live tests keep time against the clock.
      PROCESSORS 2
      TIMEOUT 180)
  endforeach()
endfunction()
