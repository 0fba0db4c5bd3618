// The band's backdrop: the picture's rows the band can cover, darkened
// (band.backdrop, 0 to 1) or tinted toward a colour (band.backdrop_colour),
// so that the text reads over a busy photo. It is done to the picture when
// the image is built; the player shows the picture as it is.
//
//   [band]
//   backdrop = 0.5                 # half way to the colour: 0 none, 1 all of it
//   backdrop_colour = "#000040"    # black unless given; any [palette] colour form
#pragma once

#include <toml++/toml.h>

#include <optional>
#include <string>

#include "authoring/picture/block.h"
#include "authoring/project/colour_use.h"
#include "authoring/project/palette_syntax.h"
#include "image/intro_image.h"

namespace intro::authoring {

struct Backdrop {
    float amount = 0.5f;              // when only the colour is given
    PaletteLevels colour = {0, 0, 0};  // 6-bit levels
};

// From the [band] table's two keys, either of them or neither. Throws
// InputError at a value it cannot use.
std::optional<Backdrop> readBackdrop(const toml::node* amount, const toml::node* colour);

// The rows the band can cover in `image` as built (its settings and its
// script): its own 35 rows from band.y when it stands still throughout,
// else from its top limit to 35 rows past its bottom one, the script's
// Tw, Tt and Tb followed.
RowTint backdropRows(const Backdrop& backdrop, const IntroImage& image);

// The same rows of the picture `image` holds, when it keeps its own palette
// (an indexed picture, the built-in one): each pixel takes the entry nearest
// its colour tinted, among the entries its pixels use and `avoid` leaves.
void tintKeptPicture(IntroImage& image, const RowTint& tint, const EntrySet& avoid);

// "the band's backdrop blends rows 80 to 114 of photo.png 50% toward [0, 0, 0]"
std::string backdropNote(const Backdrop& backdrop, const RowTint& tint, const std::string& picture);

}  // namespace intro::authoring
