# The built-in picture and banner: a host tool draws the picture block and
# turns it and assets/banner.txt into a source of the engine library.
add_executable(picture_gen assets/picture/generate_picture.cpp)

set(BUILTIN_ASSETS_SOURCE ${CMAKE_BINARY_DIR}/generated/builtin_assets_data.cpp)
set(BUILTIN_PREVIEW ${CMAKE_BINARY_DIR}/generated/picture_preview.ppm)
set(BUILTIN_PREVIEW_ROTATED ${CMAKE_BINARY_DIR}/generated/picture_preview_rotated.ppm)
add_custom_command(
  OUTPUT ${BUILTIN_ASSETS_SOURCE} ${BUILTIN_PREVIEW} ${BUILTIN_PREVIEW_ROTATED}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND picture_gen ${CMAKE_SOURCE_DIR}/assets/banner.txt ${BUILTIN_ASSETS_SOURCE}
          ${BUILTIN_PREVIEW} ${BUILTIN_PREVIEW_ROTATED}
  DEPENDS picture_gen ${CMAKE_SOURCE_DIR}/assets/banner.txt
  COMMENT "Drawing the built-in picture"
  VERBATIM)
target_sources(intro_engine PRIVATE ${BUILTIN_ASSETS_SOURCE})
