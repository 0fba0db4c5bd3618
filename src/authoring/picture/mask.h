// A mask picture: which of the screen's pixels a cycling region animates.
#pragma once

#include <cstdint>
#include <vector>

#include "authoring/picture/fit.h"
#include "authoring/picture/import.h"

namespace intro::authoring {

// The mask (any picture, any size up to the picture limits) as 320 x 200
// screen pixels, one byte each: 1 where it is light (white animates;
// transparent counts as black), fitted to the screen with `fit` as the
// picture is, unless it is 320 x 200 already. Throws InputError.
std::vector<uint8_t> maskArea(const DecodedPicture& mask, PictureFit fit);

}  // namespace intro::authoring
