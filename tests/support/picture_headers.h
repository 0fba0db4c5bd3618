// Picture files that are only their headers, claiming a size (and, for a
// JPEG, a number of scans), for the checks made before anything is decoded.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace test_pictures {

inline void putBe32(std::vector<uint8_t>& f, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) f.push_back(static_cast<uint8_t>(v >> shift));
}

// A PNG that claims a size in its header: its IHDR, an empty IDAT and IEND,
// with the right CRCs, so that only the size can be refused.
inline std::vector<uint8_t> pngHeader(uint32_t w, uint32_t h, uint8_t colourType) {
    std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&](const char* type, std::vector<uint8_t> data) {
        putBe32(f, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        f.insert(f.end(), typed.begin(), typed.end());
        putBe32(f, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
    };
    std::vector<uint8_t> ihdr;
    putBe32(ihdr, w);
    putBe32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, colourType, 0, 0, 0});
    chunk("IHDR", ihdr);
    if (colourType == 3) chunk("PLTE", {0, 0, 0});
    chunk("IDAT", {});
    chunk("IEND", {});
    return f;
}

// A JPEG's first segments, up to its frame header (baseline, or progressive
// with `scans` start-of-scan segments of one coded byte each), claiming a size.
inline std::vector<uint8_t> jpegHeader(uint16_t w, uint16_t h, size_t scans = 0) {
    std::vector<uint8_t> f = {0xFF, 0xD8, 0xFF, static_cast<uint8_t>(scans ? 0xC2 : 0xC0), 0, 17, 8,
                              static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h),
                              static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w), 3, 1, 0x11, 0,
                              2, 0x11, 0, 3, 0x11, 0};
    for (size_t i = 0; i < scans; ++i)
        f.insert(f.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 0x3F, 0, 0x5A});
    f.insert(f.end(), {0xFF, 0xD9});
    return f;
}

}  // namespace test_pictures
