#include "scroller/band.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/layout.h"
#include "machine/vga_services.h"

namespace intro {

using namespace layout;

namespace {

constexpr uint8_t kMovingDown = 0;
constexpr uint8_t kStill = 4;
constexpr size_t kBandRows = kScrollRows;
constexpr size_t kScreenWidth = kPictureWidth;
// The lowest row the band may start on: its 11,152 bytes then end inside the
// picture and the screen.
constexpr uint16_t kLowestBandY =
    static_cast<uint16_t>((kPicturePixelCount - kBandWorkSize) / kScreenWidth);
static_assert(kLowestBandY == 165);

// Pixels are combined in chunks of a fixed width, which the compiler turns
// into vector code at every optimisation level, then one by one at the end.
constexpr size_t kChunk = 32;

// The text covers the picture wherever it is not 0 (branch-free).
inline uint8_t cover(uint8_t text, uint8_t picture) {
    const uint8_t keep = static_cast<uint8_t>(-static_cast<int>(text == 0));
    return static_cast<uint8_t>((picture & keep) | text);
}

void overlay(const uint8_t* __restrict s, uint8_t* __restrict b, size_t left, size_t right) {
    size_t x = left;
    for (; x + kChunk <= right; x += kChunk)
        for (size_t i = 0; i < kChunk; ++i) b[x + i] = cover(s[x + i], b[x + i]);
    for (; x < right; ++x) b[x] = cover(s[x], b[x]);
}

// ...except over the mask colours: the text pixel counts as 0 there. Eight
// compares a pixel vectorise, where a table lookup would not.
struct MaskSet {
    uint8_t m[8];
    uint8_t textOver(uint8_t text, uint8_t picture) const {
        const bool masked = (picture == m[0]) | (picture == m[1]) | (picture == m[2]) |
                            (picture == m[3]) | (picture == m[4]) | (picture == m[5]) |
                            (picture == m[6]) | (picture == m[7]);
        return static_cast<uint8_t>(text & -static_cast<int>(!masked));
    }
};

void overlayMasked(const uint8_t* __restrict s, uint8_t* __restrict b, size_t left, size_t right,
                   const MaskSet& masks) {
    size_t x = left;
    for (; x + kChunk <= right; x += kChunk)
        for (size_t i = 0; i < kChunk; ++i)
            b[x + i] = cover(masks.textOver(s[x + i], b[x + i]), b[x + i]);
    for (; x < right; ++x) b[x] = cover(masks.textOver(s[x], b[x]), b[x]);
}

uint16_t bandRow(const Player& p) { return std::min(kBandY.get(p.image), kLowestBandY); }

}  // namespace

void moveBand(Player& p) {
    const uint8_t motion = kMotion.get(p.image);
    if (motion == kStill) return;
    // A band below its lowest row comes back to it, and a bottom limit below
    // row 166 is taken as 166, so that the band never walks off the picture.
    uint16_t y = bandRow(p);
    const uint16_t bottom = std::min<uint16_t>(kBottomLimit.get(p.image), kLowestBandY + 1);
    if (motion == kMovingDown) {
        ++y;
        if (y >= bottom) {
            kMotion.set(p.image, 1);
            --y;
        }
    } else {
        // A band on row 0 turns there instead of wrapping round to row 65535.
        const bool turns = y == 0 || static_cast<uint16_t>(y - 1) <= kTopLimit.get(p.image);
        if (turns)
            kMotion.set(p.image, kMovingDown);
        else
            --y;
    }
    kBandY.set(p.image, y);
}

bool isMaskColour(const Player& p, uint8_t colour) {
    for (size_t i = 0; i < kMaskColours.count; ++i)
        if (kMaskColours.get(p.image, i) == colour) return true;
    return false;
}

void composeBand(Player& p) {
    const uint16_t y = bandRow(p);
    auto work = p.image.bytes(kBandWork, kBandWorkSize);
    const auto picture = p.image.bytes(kPicturePixels + kScreenWidth * y, kBandWorkSize);
    std::memcpy(work.data(), picture.data(), kBandWorkSize);

    const size_t right = std::min<size_t>(kClipRight.get(p.image), kScreenWidth);
    const size_t left = std::min<size_t>(kClipLeft.get(p.image), right);
    const auto text = p.image.bytes(kScrollBuffer, kScrollRows * kScrollStride);

    // The mask colours that can match a pixel (values above 255 match none).
    MaskSet masks{};
    size_t maskCount = 0;
    for (size_t i = 0; i < kMaskColours.count; ++i) {
        const uint16_t m = kMaskColours.get(p.image, i);
        if (m <= 0xFF) masks.m[maskCount++] = static_cast<uint8_t>(m);
    }
    // Unused slots repeat a real mask colour, so all eight compares stay in
    // the loop and it remains branch-free.
    for (size_t i = maskCount; maskCount != 0 && i < 8; ++i) masks.m[i] = masks.m[0];

    for (size_t r = 0; r < kBandRows; ++r) {
        const uint8_t* __restrict s = &text[r * kScrollStride];
        uint8_t* __restrict b = &work[r * kScreenWidth];
        if (maskCount == 0)
            overlay(s, b, left, right);
        else
            overlayMasked(s, b, left, right, masks);
    }

    waitRetrace(p);
    p.pc.writeBlock({pc::kGraphicsSegment, static_cast<uint16_t>(kScreenWidth * y)}, work.data(),
                    kBandWorkSize);
}

}  // namespace intro
