// The built-in picture block and banner, generated at build time from assets/.
#pragma once

#include <cstdint>
#include <span>

namespace intro::assets {

// 64,778 bytes: header, palette, pixels.
std::span<const uint8_t> builtinPictureBlock();
// Up to 64 bytes of the banner line, in the text screen's code page.
std::span<const uint8_t> builtinBanner();

}  // namespace intro::assets
