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

    std::array<uint8_t, 8> masks{};
    size_t maskCount = 0;
    for (size_t i = 0; i < kMaskColours.count; ++i) {
        const uint16_t m = kMaskColours.get(p.image, i);
        if (m <= 0xFF) masks[maskCount++] = static_cast<uint8_t>(m);
    }

    if (maskCount == 0) {
        for (size_t r = 0; r < kBandRows; ++r) {
            const uint8_t* s = &text[r * kScrollStride];
            uint8_t* b = &work[r * kScreenWidth];
            for (size_t x = left; x < right; ++x) b[x] = s[x] != 0 ? s[x] : b[x];
        }
    } else {
        // 1 for a colour the text may cover, 0 for a mask colour.
        std::array<uint8_t, 256> coverable;
        coverable.fill(1);
        for (size_t i = 0; i < maskCount; ++i) coverable[masks[i]] = 0;
        for (size_t r = 0; r < kBandRows; ++r) {
            const uint8_t* s = &text[r * kScrollStride];
            uint8_t* b = &work[r * kScreenWidth];
            for (size_t x = left; x < right; ++x)
                b[x] = (s[x] != 0 && coverable[b[x]]) ? s[x] : b[x];
        }
    }

    waitRetrace(p);
    p.pc.writeBlock({pc::kGraphicsSegment, static_cast<uint16_t>(kScreenWidth * y)}, work.data(),
                    kBandWorkSize);
}

}  // namespace intro
