// The intro's picture as an image holds it (a PictureBlock: a 10-byte
// header, a palette of 256 RGB triples of 6-bit levels, then 320 x 200
// pixels, top row first), and the choices an author makes when a picture is
// made into one (see import.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "authoring/picture/fit.h"
#include "authoring/picture/ramps.h"
#include "image/intro_image.h"

namespace intro::authoring {

inline constexpr size_t kPictureWidth = 320;
inline constexpr size_t kPictureHeight = 200;
inline constexpr size_t kPictureHeaderSize = 10;
inline constexpr size_t kPicturePaletteOffset = 10;  // within the PictureBlock
inline constexpr size_t kPicturePixelsOffset = 778;  // within the PictureBlock
inline constexpr uint64_t kMaxPictureSide = 16384;
inline constexpr uint64_t kMaxPicturePixels = uint64_t{1} << 26;  // 67,108,864: 256 MiB as RGBA

using PictureBlock = std::array<uint8_t, kPictureBlockSize>;

struct Rgb8 {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// Entries first, first + 1, ... hold colours[0], colours[1], ...
struct ReservedRange {
    unsigned first = 0;
    std::vector<Rgb8> colours;
};

// A colour range a picture file carries for cycling (a pixel-art editor's
// CRNG or CCRT chunk), as a cycling slot takes it.
struct PictureCycle {
    uint8_t first = 0, last = 0;  // first below last
    uint8_t delay = 1;            // frames between steps
    uint8_t direction = 0;        // 0 up, 1 down, 2 off
    friend bool operator==(const PictureCycle&, const PictureCycle&) = default;
};

// Rows of the screen blended toward a colour before the picture is reduced
// (the band's backdrop): each level becomes level + amount (colour - level).
struct RowTint {
    size_t firstRow = 0, endRow = 0;  // screen rows first up to end
    float amount = 0;                 // 0 leaves them, 1 paints them the colour
    Rgb8 colour;
};

struct PictureOptions {
    // Error diffusion when the quantiser maps pixels to its palette: 0 none,
    // 1 full (libimagequant's own scale); values outside are clamped.
    float dithering = 1.0f;
    std::vector<ReservedRange> reserved;
    PictureFit fit = PictureFit::Crop;
    std::vector<ReservedRange> excluded;
    // Ramps of their own for pixels a cycling slot animates; they apply to
    // a picture that is reduced (an indexed one keeps its palette).
    std::vector<PictureRamp> ramps;
    std::optional<RowTint> tint;
};

// The palette of a PictureBlock as 8-bit levels, and its pixels.
inline std::span<const uint8_t> picturePalette(const PictureBlock& b) {
    return std::span<const uint8_t>(b).subspan(kPicturePaletteOffset, 768);
}
inline std::span<const uint8_t> picturePixels(const PictureBlock& b) {
    return std::span<const uint8_t>(b).subspan(kPicturePixelsOffset,
                                               kPictureWidth * kPictureHeight);
}

}  // namespace intro::authoring
