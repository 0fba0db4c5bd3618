// A mask picture: which of the screen's pixels a cycling region animates.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "authoring/picture/fit.h"

namespace intro::authoring {

// The mask file (PNG, JPEG, BMP or GIF, any size up to the picture limits)
// as 320 x 200 screen pixels, one byte each: 1 where it is light (white
// animates; transparent counts as black), fitted to the screen with `fit`
// as the picture is, unless it is 320 x 200 already. Throws InputError.
std::vector<uint8_t> maskArea(std::span<const uint8_t> file, PictureFit fit);

}  // namespace intro::authoring
