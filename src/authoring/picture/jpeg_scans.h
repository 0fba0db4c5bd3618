// A progressive JPEG is decoded once for each of its scans, so a small file
// of many scans can cost minutes. Encoders write a few (libjpeg's
// progressive default is 10, hand-made scan scripts rarely pass a few
// dozen); a file of more than kMaxJpegScans is refused before decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace intro::authoring {

inline constexpr size_t kMaxJpegScans = 100;

// The start-of-scan segments of a JPEG file, found by walking its segments
// and skipping the coded data between them; stops at the end of the image.
size_t jpegScans(std::span<const uint8_t> file);

// Throws InputError for a JPEG of more than kMaxJpegScans scans.
void requireJpegScans(std::span<const uint8_t> file);

}  // namespace intro::authoring
