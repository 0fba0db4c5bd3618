// The model's video BIOS ROM at C000:0000 (32 KB): the option-ROM signature
// and the three ROM fonts that INT 10h AX = 1130h points to.
//
// The 8 x 8 table holds all 256 glyphs: characters 128 to 255 follow the first
// 128 directly (where selector 4 and the INT 1Fh vector point), so a program
// that reads past glyph 127 of selector 3 finds the upper half of code page
// 437, as on most VGA BIOSes.
#pragma once

#include <array>
#include <cstdint>

#include "pc/seam.h"

namespace pc {

class VideoRom {
public:
    static constexpr uint16_t kSegment = 0xC000;
    static constexpr uint32_t kLinearStart = 0xC0000;
    static constexpr uint32_t kSize = 0x8000;

    static constexpr uint16_t kFont8x16 = 0x1000;
    static constexpr uint16_t kFont8x14 = 0x2000;
    static constexpr uint16_t kAlternateTable = 0x2E00;  // empty: no 9-dot alternates
    static constexpr uint16_t kFont8x8 = 0x3000;
    static constexpr uint16_t kFont8x8Upper = kFont8x8 + 128 * 8;

    VideoRom();

    uint8_t byte(uint32_t offset) const { return bytes_[offset % kSize]; }
    const uint8_t* data() const { return bytes_.data(); }

private:
    std::array<uint8_t, kSize> bytes_{};
};

}  // namespace pc
