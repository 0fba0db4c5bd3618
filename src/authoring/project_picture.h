// The picture of a project, between the manifest's terms and the picture
// importer: the author's file into the PictureBlock, and the PictureBlock
// out as an indexed PNG that reads back as the same bytes.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "authoring/manifest.h"
#include "image/intro_image.h"

namespace intro::authoring {

// Writes the whole PictureBlock of `image` from the picture file's `bytes`.
// A reserved range holds the
// colours the manifest's [palette] gives its entries, or else those the
// image's palette holds there already (the built-in palette's cycling
// colours, say). Throws InputError with the reason; the caller names the
// file. Returns the importer's warnings.
std::vector<std::string> loadPicture(const PictureInput& input, std::span<const uint8_t> bytes,
                                     const std::map<uint8_t, std::array<uint8_t, 3>>& palette,
                                     IntroImage& image);

std::vector<uint8_t> pictureToPng(const IntroImage& image);

}  // namespace intro::authoring
