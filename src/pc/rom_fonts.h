// The ROM fonts of the model's video BIOS: code page 437 in 8 x 8, 8 x 14 and
// 8 x 16, one byte per glyph row, bit 7 the leftmost pixel, 256 glyphs each in
// character-code order. Converted from a free console font package; see
// assets/fonts/README.md.
#pragma once

#include <cstdint>
#include <span>

namespace pc {

std::span<const uint8_t> romFont8x8();   // 2,048 bytes
std::span<const uint8_t> romFont8x14();  // 3,584 bytes
std::span<const uint8_t> romFont8x16();  // 4,096 bytes

}  // namespace pc
