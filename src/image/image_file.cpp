/*
 * Turns the bytes of an image file into an IntroImage and back with plain copies. The total size
 * is tested before anything is copied; field values pass through unexamined both ways.
 */
#include "image/image_file.h"

#include <algorithm>

namespace intro {

IntroImage imageFromBytes(std::span<const uint8_t> bytes, const std::string& name) {
    if (bytes.size() != kImageFileSize) {
        throw ImageFileError(name + ": not an image (" + std::to_string(bytes.size()) +
                             " bytes, an image has " + std::to_string(kImageFileSize) + ")");
    }
    IntroImage image;
    std::copy_n(bytes.begin(), kBlocksSize, image.blocks.begin());
    // The banner is not part of `blocks`; it is the last 64 bytes, from byte 128,474 on.
    std::copy_n(bytes.begin() + kBlocksSize, kExitBannerSize, image.exitBanner.begin());
    return image;
}

std::vector<uint8_t> imageToBytes(const IntroImage& image) {
    std::vector<uint8_t> bytes;
    bytes.reserve(kImageFileSize);
    bytes.insert(bytes.end(), image.blocks.begin(), image.blocks.end());
    bytes.insert(bytes.end(), image.exitBanner.begin(), image.exitBanner.end());
    return bytes;
}

}  // namespace intro
