// A picture of what the display shows: 0xRRGGBB pixels, row-major.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

}  // namespace pc
