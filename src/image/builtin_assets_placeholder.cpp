// Stand-in picture and banner until the asset generator is wired into the build.
#include <array>

#include "image/builtin_assets.h"

namespace intro::assets {

namespace {
// The sizes add up exactly: 10 header bytes left at zero, 256 colours of 3 bytes from offset 10,
// then 320 x 200 pixels from 10 + 768 = 778, and 778 + 64000 = 64778.
std::array<uint8_t, 64778> makePicture() {
    std::array<uint8_t, 64778> block{};
    for (int c = 1; c < 256; ++c) {
        block[10 + 3 * c] = static_cast<uint8_t>(c % 64);
        block[10 + 3 * c + 1] = static_cast<uint8_t>((c * 3) % 64);
        block[10 + 3 * c + 2] = static_cast<uint8_t>(63 - c % 64);
    }
    // Pixels take the values 1 to 200, so colour 0, left black above, does not appear.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) block[778 + 320 * y + x] = static_cast<uint8_t>(1 + (x + y) % 200);
    return block;
}
const std::array<uint8_t, 64778> kPicture = makePicture();
constexpr char kBanner[] = "Thanks for watching this intro!  ";
}  // namespace

std::span<const uint8_t> builtinPictureBlock() { return kPicture; }
std::span<const uint8_t> builtinBanner() {
    // The minus 1 leaves out the string's terminating zero.
    return {reinterpret_cast<const uint8_t*>(kBanner), sizeof kBanner - 1};
}

}  // namespace intro::assets
