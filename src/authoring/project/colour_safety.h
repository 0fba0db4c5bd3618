// Colour safety: the picture and the intro's effects each keep to their own
// palette entries. The entries the effects use (entry 0, the [palette]
// table's, the colours the script draws with and sets, the cycling ranges)
// are held free when a picture is reduced to 256 colours; for a picture that
// keeps its own palette, and wherever they still meet, a note says so with
// the line that set the effect:
// - a cycling range over entries that colour picture pixels (they flash);
// - a text colour that is also a picture colour (the text takes it);
// - a [palette] entry that changes a colour picture pixels use;
// - entry 0 of a picture's own palette that is not black (it is the colour
//   of the screen before the picture opens and of the exit wipes);
// - a cycling slot on whose entries no pixel and no text colour uses: it
//   turns, and nothing shows it.
// Entries the author lists in picture.reserved are shared on purpose and
// not reported, nor are the built-in picture's running lights (245 to 252),
// which its cycling slot 0 is made for.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "authoring/project/colour_use.h"
#include "authoring/project/manifest.h"
#include "image/intro_image.h"

namespace intro::authoring {

// The entries a reduced picture leaves to the effects.
EntrySet effectEntries(const Manifest& m, const std::vector<ColourUse>& uses);

// How the notes name their places: a script command by its offset
// ("script.txt: line 3, column 1"), a manifest key ("manifest.toml: line
// 12, column 1", or the manifest alone for a built-in setting).
struct PlaceNames {
    std::function<std::string(size_t)> scriptCommand;
    std::function<std::string(const std::string&)> manifestKey;
    std::string picture;  // the picture's file, or "the built-in picture"
};

// `image`: as built; `ownPalette`: the picture's own palette (6-bit levels)
// before [palette] was laid over it; `cycledOnPurpose`: entries whose pixels
// are meant to cycle (a region's ramp, a picture's own colour ranges),
// shared as picture.reserved's are.
std::vector<std::string> colourNotes(const IntroImage& image,
                                     const std::array<uint8_t, 768>& ownPalette, const Manifest& m,
                                     const std::vector<ColourUse>& uses, const PlaceNames& names,
                                     const EntrySet& cycledOnPurpose = {});

}  // namespace intro::authoring
