// The line introbuild prints after a build: how much of each of the image's
// limited parts the intro uses.
//   palette 206 used by the picture, 50 reserved, 0 free; script 412 of
//   7,000 bytes; song 38 of 2,491 notes; fonts: slot 3 font.psf (3 slots free)
#pragma once

#include <map>
#include <string>

#include "authoring/project/colour_use.h"
#include "image/intro_image.h"

namespace intro::authoring {

// `reserved`: the entries the effects use; `fonts`: the custom font files by slot.
std::string buildBudget(const IntroImage& image, const EntrySet& reserved,
                        const std::map<unsigned, std::string>& fonts);

}  // namespace intro::authoring
