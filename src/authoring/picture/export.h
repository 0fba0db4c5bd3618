// The picture of an image as the author's file again: an indexed PNG of
// 320 x 200 with the picture's 256-entry palette, each 6-bit level v shown
// as the 8-bit (v << 2) | (v >> 4) (the DAC's own scale, so that 63 is 255).
// Reading it back with importPicture gives the same PictureBlock: the
// indices are the pixels, and v's top six bits are v again. A header that
// is not zero (nothing reads it, but an image may carry one) travels in a
// private ancillary chunk "prHd" that viewers ignore.
#pragma once

#include <cstdint>
#include <vector>

#include "authoring/picture/block.h"

namespace intro::authoring {

std::vector<uint8_t> pictureToPng(const PictureBlock& block);

}  // namespace intro::authoring
