/*
 * Moves a band of screen rows part of the way toward a tint colour, either directly in RGB bytes
 * or, for an indexed picture, by replacing indices while the palette stays as it is. Both ways
 * share one blend, exclude endRow, and stop at the screen's height or the buffer's end.
 */
#include "authoring/picture/tint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace intro::authoring {

namespace {

// An amount from 0 to 1 keeps the result between the two levels: 100 toward 200 by 0.25 gives 125.
uint8_t blend(uint8_t level, uint8_t toward, float amount) {
    return static_cast<uint8_t>(std::lround(level + amount * (float(toward) - float(level))));
}

}  // namespace

void tintRows(std::span<uint8_t> rgb, const RowTint& tint) {
    const size_t end = std::min(tint.endRow, kPictureHeight);
    for (size_t p = tint.firstRow * kPictureWidth; p < end * kPictureWidth && 3 * p + 2 < rgb.size(); ++p) {
        rgb[3 * p] = blend(rgb[3 * p], tint.colour.r, tint.amount);
        rgb[3 * p + 1] = blend(rgb[3 * p + 1], tint.colour.g, tint.amount);
        rgb[3 * p + 2] = blend(rgb[3 * p + 2], tint.colour.b, tint.amount);
    }
}

void tintIndexedRows(std::span<const uint8_t> palette, std::span<uint8_t> pixels, const RowTint& tint,
                     const std::bitset<256>& usable) {
    if (usable.none()) return;
    const auto level = [&](unsigned entry, size_t c) {
        // Copying the top bits into the low ones spreads six bits over the full byte range: 63
        // becomes 255 and 32 becomes 130.
        const unsigned v = palette[3 * entry + c] & 63;
        return static_cast<uint8_t>(v << 2 | v >> 4);
    };
    // Each entry's tinted colour maps to one nearest usable entry.
    std::array<int, 256> nearest{};
    for (unsigned e = 0; e < 256; ++e) {
        const int r = blend(level(e, 0), tint.colour.r, tint.amount), g = blend(level(e, 1), tint.colour.g, tint.amount),
                  b = blend(level(e, 2), tint.colour.b, tint.amount);
        long best = std::numeric_limits<long>::max();
        for (unsigned u = 0; u < 256; ++u) {
            if (!usable[u]) continue;
            const long dr = r - level(u, 0), dg = g - level(u, 1), db = b - level(u, 2);
            const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            // The strict comparison gives ties to the lowest usable entry.
            if (d < best) best = d, nearest[e] = static_cast<int>(u);
        }
    }
    const size_t end = std::min(tint.endRow, kPictureHeight);
    for (size_t p = tint.firstRow * kPictureWidth; p < end * kPictureWidth && p < pixels.size(); ++p)
        if (usable[pixels[p]]) pixels[p] = static_cast<uint8_t>(nearest[pixels[p]]);
}

}  // namespace intro::authoring
