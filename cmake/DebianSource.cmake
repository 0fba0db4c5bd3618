# Debian's source package of a library, unpacked into the build folder by
# `apt-get source` (tools/ensure-deps.sh adds Debian's deb-src entry), for
# the builds that compile a C library themselves (the studio's WebAssembly).
# Sets `out_var` to the unpacked tree, or to "" with the reason in
# `${out_var}_FAILURE` when the package cannot be had. With `binary`, the
# installed package the native build links: a source of another upstream
# version than it is warned of, since the two would not make the same bytes.
function(intro_debian_source package out_var binary)
  set(dir ${CMAKE_BINARY_DIR}/debian-source/${package})
  file(GLOB trees LIST_DIRECTORIES true ${dir}/${package}-*)
  list(FILTER trees EXCLUDE REGEX "\\.(tar\\..*|dsc)$")
  if(NOT trees OR NOT EXISTS ${dir}/unpacked)
    find_program(INTRO_APT_GET apt-get)
    find_program(INTRO_DPKG_SOURCE dpkg-source)
    if(NOT INTRO_APT_GET OR NOT INTRO_DPKG_SOURCE)
      set(${out_var} "" PARENT_SCOPE)
      set(${out_var}_FAILURE "apt-get and dpkg-source (dpkg-dev) are needed" PARENT_SCOPE)
      return()
    endif()
    file(REMOVE_RECURSE ${dir})
    file(MAKE_DIRECTORY ${dir})
    message(STATUS "Fetching Debian's source of ${package} (apt-get source)")
    execute_process(COMMAND ${INTRO_APT_GET} source -qq ${package}
      WORKING_DIRECTORY ${dir} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE errors)
    file(GLOB trees LIST_DIRECTORIES true ${dir}/${package}-*)
    list(FILTER trees EXCLUDE REGEX "\\.(tar\\..*|dsc)$")
    if(failed OR NOT trees)
      string(REGEX REPLACE "\n.*" "" errors "${errors}")
      set(${out_var} "" PARENT_SCOPE)
      set(${out_var}_FAILURE "apt-get source ${package} failed: ${errors}" PARENT_SCOPE)
      return()
    endif()
    file(TOUCH ${dir}/unpacked)
  endif()
  list(GET trees 0 tree)
  execute_process(COMMAND dpkg-query -W -f=\${Version} ${binary}
    OUTPUT_VARIABLE installed ERROR_QUIET RESULT_VARIABLE unknown)
  # "1:1.2.13.dfsg-1" and the tree "zlib-1.2.13.dfsg": the upstream versions.
  string(REGEX REPLACE "^[0-9]+:|-[^-]*$" "" installed "${installed}")
  get_filename_component(tree_name ${tree} NAME)
  string(REPLACE "${package}-" "" source_version ${tree_name})
  if(NOT unknown AND NOT installed STREQUAL source_version)
    message(WARNING "Debian's source of ${package} is version ${source_version}, but ${binary} "
                    "${installed} is installed: the studio's images may differ from introbuild's")
  endif()
  set(${out_var} ${tree} PARENT_SCOPE)
endfunction()
