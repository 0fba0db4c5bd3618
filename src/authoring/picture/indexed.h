// Readers of the indexed picture formats, which keep a file's own palette
// and indices (stb_image would expand them to colours, losing the order of
// the palette and telling apart no two entries of the same colour).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "authoring/picture/block.h"

namespace intro::authoring {

struct IndexedPicture {
    size_t width = 0, height = 0;
    std::vector<Rgb8> palette;     // at most 256 entries
    std::vector<uint8_t> indices;  // width x height, top row first
    std::vector<std::string> warnings;
    std::vector<PictureCycle> cycles = {};  // its colour ranges, in the file's order
};

// Throws InputError for a picture past kMaxPictureSide or kMaxPicturePixels
// (or with no pixels at all); every reader calls it with the size its header
// gives, before it allocates or decodes a pixel.
void requirePictureLimits(uint64_t width, uint64_t height);
// The same test without the throw, for a reader that cannot throw where it
// learns the size (libpng's, between setjmp and longjmp).
bool withinPictureLimits(uint64_t width, uint64_t height);

// Each returns nothing when the file is of its format but not indexed (it is
// then read as true colour) and throws InputError when the file is damaged.
std::optional<IndexedPicture> readIndexedPng(std::span<const uint8_t> file);
std::optional<IndexedPicture> readIndexedBmp(std::span<const uint8_t> file);
IndexedPicture readGif(std::span<const uint8_t> file);
// An IFF picture (FORM ILBM, planar, or FORM PBM, chunky), uncompressed or
// ByteRun1, with its CRNG and CCRT colour ranges (ilbm_read.cpp).
IndexedPicture readIlbm(std::span<const uint8_t> file);

// The 10 header bytes a PNG written by extract carries when they were not
// zero (a private chunk "prHd"); nothing when it has none.
std::optional<std::array<uint8_t, kPictureHeaderSize>> pngHeaderChunk(
    std::span<const uint8_t> file);

}  // namespace intro::authoring
