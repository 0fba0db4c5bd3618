// Standalone players: a copy of the introplay binary with an image file's
// bytes appended and a 24-byte trailer after them, so that the copy plays
// that image when started with no image argument.
//
//   offset  size  field
//   0       8     "INTROIMG"            the trailer's start
//   8       4     image size, u32 LE    128,538 (the size of an image file)
//   12      4     CRC-32 of the image   u32 LE, the CRC of zlib and PNG
//   16      8     "INTROEND"            the trailer's end: the file's last bytes
//
// The image bytes stand just before the trailer. A file whose last bytes are
// neither magic carries no image; one where either magic is right carries a
// trailer, and any field found wrong in it is an error, never a fallback.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "image/intro_image.h"

namespace host {

inline constexpr size_t kTrailerSize = 24;

// The trailer's checksum: the CRC-32 of zlib (and of PNG and gzip).
uint32_t crc32(std::span<const uint8_t> bytes);

// The image appended to `path`, or nothing when it has no trailer. Throws
// intro::ImageFileError, one line naming the file, when the file cannot be
// read or its trailer is damaged (a magic, the size or the checksum wrong).
std::optional<intro::IntroImage> findAppendedImage(const std::filesystem::path& path);
// The same for the running program, its messages naming the program's file.
std::optional<intro::IntroImage> findOwnAppendedImage();

// Writes `output`: the player binary (without an image it may carry already)
// then `image` and its trailer, with the player's permission bits, through
// the tools' output writer (host/files/atomic_output.h). Throws
// intro::ImageFileError when the player cannot be read and OutputError when
// `output` cannot be written; `output` is then left as it was.
void appendImage(const std::filesystem::path& player, const intro::IntroImage& image,
                 const std::filesystem::path& output);

}  // namespace host
