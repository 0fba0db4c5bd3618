// A true-colour picture reduced to a 256-entry palette, honouring the
// author's reserved entries (see picture_import.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "authoring/picture_import.h"

namespace intro::authoring {

struct QuantisedPicture {
    std::array<Rgb8, 256> palette{};  // 8-bit levels; their top six bits are what the VGA shows
    std::vector<uint8_t> indices;     // one a pixel
};

// `rgb`: three bytes a pixel, `pixelCount` pixels. Throws InputError for
// reserved ranges that overlap or pass entry 255, or that leave fewer than
// two entries for the picture's other colours.
QuantisedPicture quantisePicture(std::span<const uint8_t> rgb, size_t pixelCount, const PictureOptions& options);

}  // namespace intro::authoring
