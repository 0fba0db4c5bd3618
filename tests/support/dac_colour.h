// The colour a screenshot shows for a palette entry of an image: its 6-bit
// levels widened to 8 as the scan-out widens them, as 0xRRGGBB.
#pragma once

#include <cstdint>

#include "image/intro_image.h"
#include "image/layout.h"

namespace test_colours {

inline uint32_t dacColour(const intro::IntroImage& image, unsigned entry) {
    const auto level = [&](size_t c) {
        const uint32_t v = image.u8(intro::layout::kPicturePalette + 3 * entry + c);
        return v << 2 | v >> 4;
    };
    return level(0) << 16 | level(1) << 8 | level(2);
}

}  // namespace test_colours
