// What a [[cycle]] animates in the picture, when it names it: a rectangle of
// the screen, a mask picture, a band of hue or of lightness, or several of
// them (a pixel must meet each one given). Those pixels get a ramp of
// palette entries of their own, which the slot turns.
//
//   [[cycle]]
//   region = [0, 120, 320, 200]   # x0, y0, x1, y1: screen pixels, x1 and y1 past the last
//   mask = "water.png"            # white animates; any size, fitted as the picture is
//   hue = [180, 240]              # degrees; [330, 30] wraps through red
//   lightness = [0.6, 1.0]        # 0 black to 1 white
//   colours = 16                  # entries of the ramp (first and last place it)
//   order = "lightness"           # or "hue": how the ramp runs
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <optional>

#include "authoring/picture/ramps.h"

namespace intro::authoring {

// A ramp's entries when neither `colours` nor first and last say.
inline constexpr unsigned kDefaultRampColours = 16;

struct CycleRegion {
    std::optional<std::array<uint16_t, 4>> rect;  // x0, y0, x1, y1
    std::optional<std::string> mask;  // as the manifest's fields hold files (manifest.h)
    std::optional<ColourBand> hue, lightness;
    std::optional<unsigned> colours;
    RampOrder order = RampOrder::Lightness;

    bool given() const { return rect || mask || hue || lightness; }
};

}  // namespace intro::authoring
