// A picture of any size made into the intro's 320 x 200 screen.
//
// Mode 13h shows its 320 x 200 pixels on a 4:3 screen, so each pixel is 1.2
// times as tall as it is wide. A picture of square pixels (a photo, a
// drawing at any size) is fitted to 4:3 first and then scaled to 320 x 200,
// so that it looks on the screen as it looks in the file:
//   crop     the middle 4:3 of the picture fills the screen (the default)
//   pad      the whole picture, with bars of entry 0 above and below or left
//            and right
//   stretch  the whole picture fills the screen, its shape given up
// Scaling averages in linear light (sRGB), so fine detail keeps its
// brightness. A JPEG's EXIF orientation is applied first, as viewers do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace intro::authoring {

enum class PictureFit { Crop, Pad, Stretch };

struct FittedPicture {
    std::vector<uint8_t> rgb;      // 320 x 200, three bytes a pixel, top row first
    std::vector<uint8_t> padding;  // one a pixel: 1 where pad left a bar (black in rgb)
    std::string how;               // "cropped to its middle 2133 x 1600", ...
};

// `pixels`: width x height, `channels` bytes a pixel (3 or 4; a fourth is
// ignored), top row first. `orientation`: the EXIF value, 1 to 8 (1: as
// stored).
FittedPicture fitPicture(std::span<const uint8_t> pixels, size_t width, size_t height,
                         unsigned channels, unsigned orientation, PictureFit fit);

// The EXIF orientation of a JPEG file, 1 to 8; 1 when it has none.
unsigned jpegOrientation(std::span<const uint8_t> jpeg);

}  // namespace intro::authoring
