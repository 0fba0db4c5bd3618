// The colour ranges a picture carries for cycling (an ILBM's CRNG and CCRT
// chunks) made into the image's cycling slots.
#pragma once

#include <string>
#include <vector>

#include "authoring/picture/import.h"
#include "authoring/project/colour_use.h"
#include "authoring/project/manifest.h"
#include "image/intro_image.h"

namespace intro::authoring {

// Puts `picture`'s ranges, in the file's order, into the slots no [[cycle]]
// table of the manifest names, lowest first: range, delay and direction
// (off for a range the editor left inactive). Notes, naming the picture:
// which slots they took, the ranges that found no slot, and a range over
// entries the effects hold (entry 0, [palette], picture.reserved, the
// script's text colours in `uses`). Gives the entries the ranges turn.
EntrySet putPictureCycles(const Manifest& m, const ImportedPicture& picture, const std::vector<ColourUse>& uses,
                          IntroImage& image, std::vector<std::string>& notes);

}  // namespace intro::authoring
