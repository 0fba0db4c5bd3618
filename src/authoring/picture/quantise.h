// A true-colour picture reduced to a 256-entry palette, honouring the
// author's reserved entries (see import.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "authoring/picture/block.h"

namespace intro::authoring {

// What libimagequant may hold at once; past it, quantising fails cleanly.
inline constexpr size_t kQuantiserMemoryLimit = size_t{64} << 20;

struct QuantisedPicture {
    std::array<Rgb8, 256> palette{};  // 8-bit levels; their top six bits are what the VGA shows
    std::vector<uint8_t> indices;     // one a pixel
    size_t quantiserPeakBytes = 0;    // the most libimagequant held at once (0: not needed)
    std::vector<RampUse> ramps;       // what each of the options' ramps took
    size_t entriesLeft = 0;           // entries for the pixels no ramp took
};

// `rgb`: three bytes a pixel, `pixelCount` pixels. `bars`, when given, one
// byte a pixel: those not 0 take entry 0 as they are (the bars of "pad").
// A ramp's pixels (picture_ramps.h) are reduced into its entries alone,
// ordered along it, and the rest of the picture into the entries neither
// held nor a ramp's; each with the same dithering, no error diffusing from
// one to the other. A ramp that takes no pixel leaves its entries to the
// rest. Throws InputError for held ranges that overlap or pass entry 255, or that
// leave fewer than two entries for the picture's other colours.
//
// Memory stays within a few megabytes whatever the colours, and always
// within kQuantiserMemoryLimit: the histogram goes to libimagequant in
// batches (it sizes its first table by the square of the colours in one
// call), and the quantiser runs on this thread alone, as its threads gain
// nothing on 64,000 pixels.
QuantisedPicture quantisePicture(std::span<const uint8_t> rgb, size_t pixelCount,
                                 const PictureOptions& options,
                                 std::span<const uint8_t> bars = {});

}  // namespace intro::authoring
