# What `cmake --install` puts in place: the two programs, their manual pages
# (made from their --help by help2man), their bash completion (made by the
# programs from their own command lines) and the documents.
include(GNUInstallDirs)

if(NOT TARGET introplay OR NOT TARGET introbuild)
  return()
endif()

# The help of both programs names the installed documents.
set_property(SOURCE src/host/cli/options.cpp src/authoring/cli/options.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS INTRO_VERSION="${PROJECT_VERSION}" INTRO_DOC_DIR="${CMAKE_INSTALL_FULL_DOCDIR}")

option(INTRO_MAN_PAGES "Make the manual pages with help2man" ON)
set(program_pages)
if(INTRO_MAN_PAGES AND NOT CMAKE_CROSSCOMPILING)
  find_program(HELP2MAN help2man)
  if(NOT HELP2MAN)
    message(FATAL_ERROR "help2man not found: run tools/ensure-deps.sh, or configure with -DINTRO_MAN_PAGES=OFF")
  endif()
  set(introplay_name "play DOS-era VGA intro images")
  set(introplay_help --help)
  set(introbuild_name "make, check, unpack and package intro images")
  set(introbuild_help --help-all)  # every command's options on one page
  set(introplay_see_also "introbuild(1)")
  set(introbuild_see_also "introplay(1)")
  foreach(program introplay introbuild)
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
    # What the help does not say: no hyphens breaking the paths, and where
    # the documents are.
    set(include ${CMAKE_BINARY_DIR}/man/${program}.h2m)
    file(WRITE ${include} "[DESCRIPTION]\n.nh\n[SEE ALSO]\n${${program}_see_also}\n.PP\n"
         "The documents in ${CMAKE_INSTALL_FULL_DOCDIR}: README.md, authoring.md (making intros), "
         "image-format.md (the image file), web.md (the web player), dos.md (the DOS program) and "
         "decisions.md (the player's "
         "choices).\n")
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${HELP2MAN} --no-info --section=1 "--source=introplayer ${PROJECT_VERSION}" --name=${${program}_name}
              --help-option=${${program}_help} --include=${include} --output=${page} $<TARGET_FILE:${program}>
      DEPENDS ${program} ${include}
      COMMENT "Writing the manual page of ${program}"
      VERBATIM)
    list(APPEND program_pages ${page})
  endforeach()
  install(FILES ${program_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(completions)
if(NOT CMAKE_CROSSCOMPILING)
  foreach(program introplay introbuild)
    set(script ${CMAKE_BINARY_DIR}/completion/${program})
    add_custom_command(
      OUTPUT ${script}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/completion
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DARGS=--bash-completion -DOUTPUT=${script}
              -P ${CMAKE_SOURCE_DIR}/cmake/CaptureOutput.cmake
      DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/CaptureOutput.cmake
      COMMENT "Writing the bash completion of ${program}"
      VERBATIM)
    list(APPEND completions ${script})
  endforeach()
  # Where bash-completion looks for it under the same prefix.
  install(FILES ${completions} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()
add_custom_target(manuals ALL DEPENDS ${program_pages} ${completions})

install(TARGETS introplay introbuild RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.md")
# The showcase project, to build and take apart, and its image.
install(DIRECTORY examples/showcase DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
if(TARGET showcase)
  install(FILES ${CMAKE_BINARY_DIR}/examples/showcase.img DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()
