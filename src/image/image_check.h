// The limits an image must keep to play as its author meant: the start-up
// indices, the script (end marker, parameter tokens, every command's
// parameters as the reader will see them), the song, the font slots, the
// scroller settings and the cycling slots. The player itself never checks
// them; it only stays safe. This is what an author or a builder runs.
#pragma once

#include <string>
#include <vector>

#include "image/intro_image.h"

namespace intro {

struct LimitViolation {
    std::string where;    // a place in the script ("[Tf] at ScriptText offset 12"), or empty
    std::string field;    // "entryEffect", "romSelectors[7]", "n", ...
    std::string value;    // as the image holds it
    std::string allowed;  // "0-3", "2, 4 or 8", ...
    // "entryEffect = 7, allowed 0-3"
    std::string message() const;
};

std::vector<LimitViolation> checkImage(const IntroImage& image);

}  // namespace intro
