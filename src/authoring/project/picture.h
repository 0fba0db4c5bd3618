// The picture of a project, between the manifest's terms and the picture
// importer: the author's file into the PictureBlock, and the PictureBlock
// out as an indexed PNG that reads back as the same bytes.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "authoring/picture/import.h"
#include "authoring/project/colour_use.h"
#include "authoring/project/manifest.h"
#include "image/intro_image.h"

namespace intro::authoring {

// Writes the whole PictureBlock of `image` from the picture's contents.
// A reserved entry, and each entry of `held` (kept free of the picture's
// pixels), holds the colour the manifest's [palette] gives it, or else the
// one the image's palette holds there already (the built-in palette's
// cycling colours, say); entry 0 held is black unless [palette] says
// otherwise. The entries of `ramps` are the ramps' own, held or reserved or
// not; `tint` blends rows of a picture that is reduced before it is. Throws
// InputError with the reason; the caller names the file.
ImportedPicture loadPicture(const PictureInput& input, const DecodedPicture& picture,
                            const std::map<uint8_t, std::array<uint8_t, 3>>& palette,
                            const EntrySet& held, IntroImage& image,
                            std::vector<PictureRamp> ramps = {}, std::optional<RowTint> tint = {});

std::vector<uint8_t> pictureToPng(const IntroImage& image);

}  // namespace intro::authoring
