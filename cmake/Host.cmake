# The front ends: the headless recorder, the command line and file output,
# and the introplay executable.
find_package(PNG REQUIRED)
find_package(CLI11 REQUIRED CONFIG)
find_package(ZLIB REQUIRED)

# The Session and what every front end shares, files, the headless front end
# and the command line; window/, record/ and web/ are libraries of their own.
set(host_dir ${CMAKE_SOURCE_DIR}/src/host)
file(GLOB HOST_SOURCES CONFIGURE_DEPENDS ${host_dir}/*.cpp ${host_dir}/files/*.cpp
     ${host_dir}/headless/*.cpp ${host_dir}/cli/*.cpp ${host_dir}/run/*.cpp)
list(FILTER HOST_SOURCES EXCLUDE REGEX ".*/introplay_main\\.cpp$")
add_library(intro_host STATIC ${HOST_SOURCES})
target_include_directories(intro_host PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(intro_host PUBLIC intro_engine pc_model PNG::PNG ZLIB::ZLIB PRIVATE CLI11::CLI11)

add_executable(introplay ${CMAKE_SOURCE_DIR}/src/host/cli/introplay_main.cpp)
target_link_libraries(introplay PRIVATE intro_host)
