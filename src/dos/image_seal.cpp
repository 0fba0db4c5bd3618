#include "dos/image_seal.h"

namespace intro::dos {

uint32_t crc32(const uint8_t* bytes, size_t count) {
    uint32_t table[256];
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        table[n] = c;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) crc = (crc >> 8) ^ table[(crc ^ bytes[i]) & 0xFF];
    return ~crc;
}

namespace {

void putWord(uint8_t (&to)[4], uint32_t value) {
    for (int i = 0; i < 4; ++i) to[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t word(const uint8_t (&from)[4]) {
    return from[0] | (from[1] << 8) | (from[2] << 16) | (static_cast<uint32_t>(from[3]) << 24);
}

}  // namespace

ImageSeal sealFor(const uint8_t* imageBytes) {
    ImageSeal seal{};
    for (size_t i = 0; i < sizeof seal.magic; ++i) seal.magic[i] = kSealMagic[i];
    putWord(seal.size, kImageFileSize);
    putWord(seal.crc32, crc32(imageBytes, kImageFileSize));
    return seal;
}

bool sealMatches(const ImageSeal& seal, const uint8_t* imageBytes) {
    for (size_t i = 0; i < sizeof seal.magic; ++i)
        if (seal.magic[i] != kSealMagic[i]) return false;
    return word(seal.size) == kImageFileSize && word(seal.crc32) == crc32(imageBytes, kImageFileSize);
}

}  // namespace intro::dos
