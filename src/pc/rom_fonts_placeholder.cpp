// Blank stand-in for the converted ROM fonts.
#include <array>

#include "pc/rom_fonts.h"

namespace pc {

namespace {
const std::array<uint8_t, 4096> kBlank{};
}

std::span<const uint8_t> romFont8x8() { return std::span<const uint8_t>(kBlank).first(2048); }
std::span<const uint8_t> romFont8x14() { return std::span<const uint8_t>(kBlank).first(3584); }
std::span<const uint8_t> romFont8x16() { return kBlank; }

}  // namespace pc
