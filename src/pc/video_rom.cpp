/*
 * Fills the ROM image at construction: header bytes first, then each font at its fixed offset; all
 * other bytes stay zero.
 */
#include "pc/video_rom.h"

#include <algorithm>

#include "pc/rom_fonts.h"

namespace pc {

VideoRom::VideoRom() {
    bytes_[0] = 0x55;
    bytes_[1] = 0xAA;
    // Length in 512-byte blocks: 0x8000 / 512 = 64.
    bytes_[2] = static_cast<uint8_t>(kSize / 512);
    const auto place = [this](std::span<const uint8_t> font, uint16_t at) {
        std::copy(font.begin(), font.end(), bytes_.begin() + at);
    };
    place(romFont8x16(), kFont8x16);
    place(romFont8x14(), kFont8x14);
    place(romFont8x8(), kFont8x8);
    // The tables are packed tightly: 0x2000 + 3584 is exactly 0x2E00, where two bytes left zero
    // form the empty alternate table.
    static_assert(kFont8x16 + 4096 <= kFont8x14 && kFont8x14 + 3584 <= kAlternateTable &&
                  kAlternateTable + 2 <= kFont8x8 && kFont8x8 + 2048 <= kSize);
}

}  // namespace pc
