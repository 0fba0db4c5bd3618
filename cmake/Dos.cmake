# The DOS player: the engine's sources and src/dos compiled for real mode by
# clang (-m16, 386 and later), started by src/dos/start.asm (nasm) and linked
# by ld.lld with src/dos/dos.ld into one flat program. introbuild carries it
# (src/host/dos) and puts it together with an image and an MZ header for
# `introbuild dos`. Without the tools the build goes on without it and
# `introbuild dos` says the player is not built in.
option(INTRO_DOS "Build the DOS player (needs clang, ld.lld and nasm)" ON)

find_program(INTRO_DOS_CXX NAMES clang++-14 clang++)
find_program(INTRO_DOS_LD NAMES ld.lld-14 ld.lld)
find_program(INTRO_DOS_NASM nasm)
find_program(INTRO_DOS_AR NAMES llvm-ar-14 llvm-ar)
find_program(INTRO_DOS_OBJCOPY NAMES llvm-objcopy-14 llvm-objcopy)

set(DOS_DIR ${CMAKE_BINARY_DIR}/dos)
set(DOS_SOURCE_DIR ${CMAKE_SOURCE_DIR}/src/dos)
set(DOS_CXX_FLAGS -std=c++20 -m16 -march=i386 -Os -ffreestanding -fno-rtti -fno-threadsafe-statics
  -fno-asynchronous-unwind-tables -fno-stack-protector -fno-pic -ffunction-sections -fdata-sections
  -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -I${CMAKE_SOURCE_DIR}/src)
if(INTRO_WERROR)
  list(APPEND DOS_CXX_FLAGS -Werror)
endif()

# The C++ library headers the engine includes, for the 32-bit target
# (Debian: lib32stdc++-12-dev, libc6-dev-i386).
set(INTRO_DOS_USABLE OFF)
if(INTRO_DOS AND INTRO_DOS_CXX AND INTRO_DOS_LD AND INTRO_DOS_NASM AND INTRO_DOS_AR AND INTRO_DOS_OBJCOPY)
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/dos_probe.cpp)
  file(WRITE ${probe} "#include <algorithm>\n#include <array>\n#include <span>\nint f(std::span<int> s) { return *std::max_element(s.begin(), s.end()); }\n")
  execute_process(COMMAND ${INTRO_DOS_CXX} ${DOS_CXX_FLAGS} -c ${probe} -o ${probe}.o
    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(INTRO_DOS_USABLE ON)
  endif()
endif()

set(DOS_HOST_DIR ${CMAKE_SOURCE_DIR}/src/host/dos)
add_library(intro_dos_program STATIC ${DOS_HOST_DIR}/dos_program.cpp ${DOS_HOST_DIR}/program_writer.cpp
  ${DOS_SOURCE_DIR}/image_seal.cpp)
target_include_directories(intro_dos_program PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(intro_dos_program PUBLIC intro_files)

# Compiles `source` for DOS into `object`, with `exceptions` (-fexceptions or
# -fno-exceptions); `shown` names it in the build's output.
function(intro_dos_compile source object exceptions shown)
  get_filename_component(folder ${object} DIRECTORY)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${INTRO_DOS_CXX} ${DOS_CXX_FLAGS} ${exceptions} -MD -MF ${object}.d -c ${source} -o ${object}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "Compiling ${shown} for DOS"
    VERBATIM)
endfunction()

if(INTRO_DOS_USABLE)
  # One object for each engine source, named after its path (image/cp437.cpp
  # becomes image.cp437.o), in one archive: the linker takes what the
  # program calls.
  set(DOS_OBJ_DIR ${DOS_DIR}/obj)
  get_target_property(engine_sources intro_engine SOURCES)
  set(engine_objects)
  foreach(source ${engine_sources})
    # Made by the build (the built-in assets) or in the tree.
    if(source MATCHES "^${CMAKE_BINARY_DIR}/")
      file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${source})
    else()
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/src ${source})
    endif()
    string(REGEX REPLACE "\\.cpp$" ".o" object ${relative})
    string(REPLACE "/" "." object ${object})
    set(object ${DOS_OBJ_DIR}/engine/${object})
    # Exceptions stay allowed in the engine's sources: the checks that only
    # the host calls throw; nothing the program links takes them.
    intro_dos_compile(${source} ${object} -fexceptions ${relative})
    list(APPEND engine_objects ${object})
  endforeach()
  set(DOS_ENGINE_ARCHIVE ${DOS_DIR}/libintro_engine_dos.a)
  add_custom_command(
    OUTPUT ${DOS_ENGINE_ARCHIVE} ${DOS_DIR}/engine_objects.txt
    COMMAND ${CMAKE_COMMAND} -E rm -f ${DOS_ENGINE_ARCHIVE}
    COMMAND ${INTRO_DOS_AR} rcs ${DOS_ENGINE_ARCHIVE} ${engine_objects}
    COMMAND ${INTRO_DOS_AR} t ${DOS_ENGINE_ARCHIVE} > ${DOS_DIR}/engine_objects.txt
    DEPENDS ${engine_objects}
    COMMENT "Archiving the engine for DOS")

  file(GLOB dos_sources CONFIGURE_DEPENDS ${DOS_SOURCE_DIR}/*.cpp)
  set(dos_objects ${DOS_OBJ_DIR}/start.o)
  add_custom_command(
    OUTPUT ${DOS_OBJ_DIR}/start.o
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DOS_OBJ_DIR}
    COMMAND ${INTRO_DOS_NASM} -f elf32 ${DOS_SOURCE_DIR}/start.asm -o ${DOS_OBJ_DIR}/start.o
    DEPENDS ${DOS_SOURCE_DIR}/start.asm
    COMMENT "Assembling the DOS start-up"
    VERBATIM)
  foreach(source ${dos_sources})
    get_filename_component(name ${source} NAME_WE)
    set(object ${DOS_OBJ_DIR}/dos.${name}.o)
    intro_dos_compile(${source} ${object} -fno-exceptions dos/${name}.cpp)
    list(APPEND dos_objects ${object})
  endforeach()

  set(DOS_PLAYER ${DOS_DIR}/player.bin)
  set(DOS_PLAYER_CPP ${CMAKE_BINARY_DIR}/generated/dos_player_data.cpp)
  add_custom_command(
    OUTPUT ${DOS_PLAYER} ${DOS_DIR}/player.map
    COMMAND ${INTRO_DOS_LD} -m elf_i386 -T ${DOS_SOURCE_DIR}/dos.ld --gc-sections
      -Map ${DOS_DIR}/player.map -o ${DOS_DIR}/player.elf ${dos_objects} ${DOS_ENGINE_ARCHIVE}
    COMMAND ${INTRO_DOS_OBJCOPY} -O binary ${DOS_DIR}/player.elf ${DOS_PLAYER}
    DEPENDS ${dos_objects} ${DOS_ENGINE_ARCHIVE} ${DOS_SOURCE_DIR}/dos.ld
    COMMENT "Linking the DOS player"
    VERBATIM)
  add_custom_command(
    OUTPUT ${DOS_PLAYER_CPP}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${DOS_PLAYER} -DOUTPUT=${DOS_PLAYER_CPP}
      -P ${CMAKE_SOURCE_DIR}/cmake/DosPlayerData.cmake
    DEPENDS ${DOS_PLAYER} ${CMAKE_SOURCE_DIR}/cmake/DosPlayerData.cmake
    COMMENT "Carrying the DOS player in introbuild"
    VERBATIM)
  target_sources(intro_dos_program PRIVATE ${DOS_PLAYER_CPP})
  # The studio's core carries the same bytes (cmake/Studio.cmake).
  add_custom_target(dos_player_data DEPENDS ${DOS_PLAYER_CPP})
  add_dependencies(intro_dos_program dos_player_data)
  set(INTRO_DOS_PLAYER_SOURCE ${DOS_PLAYER_CPP})
  set(INTRO_DOS_PLAYER ON)
else()
  if(INTRO_DOS)
    message(STATUS "clang, ld.lld, nasm and the 32-bit C++ headers not all found: the DOS player "
                   "is not built and introbuild dos says so")
  endif()
  target_sources(intro_dos_program PRIVATE ${DOS_HOST_DIR}/player_unavailable.cpp)
  set(INTRO_DOS_PLAYER_SOURCE ${DOS_HOST_DIR}/player_unavailable.cpp)
  set(INTRO_DOS_PLAYER OFF)
endif()

if(TARGET intro_authoring_cli)
  target_link_libraries(intro_authoring_cli PUBLIC intro_dos_program)
endif()
