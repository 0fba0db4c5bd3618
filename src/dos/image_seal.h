// The seal after the image inside a DOS program: what the program checks
// before it plays, as the player checks an image file (there, of the right
// size; here, also intact). introbuild writes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/intro_image.h"

namespace intro::dos {

inline constexpr uint8_t kSealMagic[4] = {'S', 'E', 'A', 'L'};

// Bytes only, little-endian words, so that it follows the image without a gap.
struct ImageSeal {
    uint8_t magic[4];
    uint8_t size[4];   // kImageFileSize
    uint8_t crc32[4];  // of the image's file bytes
};

// The image as a DOS program holds it: its file bytes, then the seal. The
// IntroImage's two arrays lie back to back, so its bytes are the file bytes.
struct SealedImage {
    IntroImage image;
    ImageSeal seal;
};
static_assert(sizeof(IntroImage) == kImageFileSize);
static_assert(sizeof(ImageSeal) == 12);
static_assert(sizeof(SealedImage) == kImageFileSize + sizeof(ImageSeal));

// CRC-32 (the polynomial of zlib and PNG) of `count` bytes; its table is
// made on the stack for the one check the DOS program makes.
uint32_t crc32(const uint8_t* bytes, size_t count);

ImageSeal sealFor(const uint8_t* imageBytes);
bool sealMatches(const ImageSeal& seal, const uint8_t* imageBytes);

}  // namespace intro::dos
