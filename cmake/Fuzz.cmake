# libFuzzer targets for hostile input: images played on the PC model, the
# image checker, and the authoring parsers. Built only with clang and
# -DINTRO_FUZZ=ON; see fuzz/README.md.
option(INTRO_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(INTRO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(WARNING "INTRO_FUZZ needs clang; the fuzz targets are not built")
    return()
  endif()
  set(INTRO_FUZZ_SANITIZERS address,undefined)
  # The libraries get coverage instrumentation; only the targets link the
  # fuzzer's main.
  foreach(fuzz_lib intro_engine pc_model ${INTRO_HOST_LIBRARIES} ${INTRO_AUTHORING_LIBRARIES})
    if(TARGET ${fuzz_lib})
      target_compile_options(${fuzz_lib} PRIVATE -fsanitize=fuzzer-no-link,${INTRO_FUZZ_SANITIZERS}
        -fno-sanitize-recover=all -fno-omit-frame-pointer)
    endif()
  endforeach()

  # Everything else that links those libraries needs the sanitizer runtimes.
  foreach(fuzz_exe introplay introbuild intro_tests intro_bench)
    if(TARGET ${fuzz_exe})
      target_link_options(${fuzz_exe} PRIVATE -fsanitize=${INTRO_FUZZ_SANITIZERS})
    endif()
  endforeach()

  function(intro_add_fuzzer name)
    add_executable(${name} ${CMAKE_SOURCE_DIR}/fuzz/${name}.cpp)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,${INTRO_FUZZ_SANITIZERS}
      -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,${INTRO_FUZZ_SANITIZERS})
    target_link_libraries(${name} PRIVATE ${ARGN})
  endfunction()

  intro_add_fuzzer(play_image_fuzzer intro_engine pc_model)
  intro_add_fuzzer(image_check_fuzzer intro_engine)
  if(TARGET intro_authoring)
    intro_add_fuzzer(authoring_fuzzer intro_authoring intro_host)
    intro_add_fuzzer(image_roundtrip_fuzzer intro_authoring intro_host)
  endif()
endif()
