// The picture of a project: the author's file into the PictureBlock, and the
// PictureBlock out as an indexed PNG whose palette holds the picture's
// 6-bit levels (v << 2 | v >> 4), so that reading it back gives the same
// bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "authoring/manifest.h"
#include "image/intro_image.h"

namespace intro::authoring {

// Writes header (zeros), palette and pixels of the PictureBlock. Throws
// InputError with the reason (the caller names the file).
void loadPicture(const PictureInput& input, IntroImage& image);

std::vector<uint8_t> pictureToPng(const IntroImage& image);

}  // namespace intro::authoring
