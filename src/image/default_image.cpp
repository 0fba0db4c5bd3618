/*
 * Fills an IntroImage with its constant tables and start values, then adds the built-in picture
 * and banner. writeImageTables does the first part through the field descriptors of layout and can
 * also run alone, on an image that gets its picture and banner elsewhere; makeDefaultImage calls
 * it and then copies in the two assets. The colour patterns are computed cell by cell with
 * colourPatternEntry instead of being kept as data.
 */
#include "image/default_image.h"

#include <algorithm>
#include <cstring>

#include "image/builtin_assets.h"
#include "image/layout.h"

namespace intro {

using namespace layout;

// Expects k from 0 to 31 and x from 0 to 7; the results then stay within 0 to 38, while a larger k
// would wrap in forms such as 31 - k. Any n above 7 takes the default form.
uint8_t colourPatternEntry(unsigned n, unsigned k, unsigned x) {
    switch (n) {
        case 0: return static_cast<uint8_t>(31 - k);
        case 1: return static_cast<uint8_t>(k);
        case 2: return static_cast<uint8_t>(x);
        case 3: return static_cast<uint8_t>(7 - x);
        case 4: return static_cast<uint8_t>(k + x);
        case 5: return static_cast<uint8_t>(k + 7 - x);
        case 6: return static_cast<uint8_t>(31 - k + x);
        case 7: return static_cast<uint8_t>(38 - k - x);
        default: {
            // Distance from the middle of the cell, folded on both axes: k = 0, x = 0 gives 15 + 3
            // = 18, and k = 16, x = 4 gives 0.
            const unsigned a = k <= 15 ? 15 - k : k - 16;
            const unsigned b = x <= 3 ? 3 - x : x - 4;
            return static_cast<uint8_t>(a + b);
        }
    }
}

namespace {

// Equal-tempered ratios times 10000: entry 6 is 14142, the square root of 2.
constexpr uint16_t kSemitoneRatioValues[12] = {10000, 10594, 11224, 11892, 12599, 13348,
                                               14142, 14983, 15874, 16817, 17817, 18877};
constexpr uint16_t kOctaveBaseHzValues[9] = {33, 65, 131, 262, 523, 1047, 2093, 4186, 8372};
// Pattern n is stored in block kPatternBlockOf[n]: pattern 0 is the second
// block, pattern 1 the first, pattern 2 the fourth, pattern 3 the third.
constexpr unsigned kPatternBlockOf[9] = {1, 0, 3, 2, 4, 5, 6, 7, 8};
constexpr uint8_t kCharGenAccessListValues[10] = {0x02, 0x04, 0x04, 0x07, 0x05,
                                                  0x00, 0x06, 0x04, 0x04, 0x02};
constexpr uint8_t kTextModeListValues[10] = {0x02, 0x03, 0x04, 0x03, 0x05,
                                             0x10, 0x06, 0x0E, 0x04, 0x00};
constexpr uint16_t kFontSelectors[8] = {3, 2, 6, 6, 6, 6, 6, 6};
constexpr uint16_t kRowMoveValues[5] = {0, 163, 162, 0, 160};

}  // namespace

void writeImageTables(IntroImage& image) {
    for (unsigned i = 0; i < 12; ++i) kSemitoneRatios.set(image, i, kSemitoneRatioValues[i]);
    for (unsigned i = 0; i < 9; ++i) kOctaveBaseHz.set(image, i, kOctaveBaseHzValues[i]);
    for (unsigned i = 0; i < 11; ++i) kArticulationTenths.set(image, i, static_cast<uint16_t>(10 - i));
    for (unsigned n = 0; n < 9; ++n) {
        // The pattern table stores each block's offset, so a reader going through it need not know
        // the block order.
        const size_t block = kColourPatterns + kColourPatternSize * kPatternBlockOf[n];
        kColourPatternTable.set(image, n, static_cast<uint16_t>(block));
        for (unsigned k = 0; k < 32; ++k)
            for (unsigned x = 0; x < 8; ++x) image.setU8(block + 8 * k + x, colourPatternEntry(n, k, x));
        kPatternColourCounts.set(image, n, kBuiltInPatternColourCounts[n]);
    }
    std::memcpy(image.bytes(kCharGenAccessList, 10).data(), kCharGenAccessListValues, 10);
    std::memcpy(image.bytes(kTextModeList, 10).data(), kTextModeListValues, 10);

    kEntryEffect.set(image, 3);
    kShowTransition.set(image, 6);
    kExitTransition.set(image, 10);
    image.setU8(kStartupReserved, 1);

    // Slot 0 alone is on, over colours 245 to 252. The others have equal first and last colours,
    // which checkImage accepts because their direction is 2.
    for (unsigned s = 0; s < kCycleSlots; ++s) {
        kCycleFirst.set(image, s, s == 0 ? 245 : 21);
        kCycleLast.set(image, s, s == 0 ? 252 : 21);
        kCycleDelay.set(image, s, s == 0 ? 2 : 21);
        kCycleDirection.set(image, s, s == 0 ? 0 : 2);
        kCycleCounter.set(image, s, 0);
    }

    kMusicEnabled.set(image, 0);
    kNoteIndex.set(image, 0xFFFF);
    kNoteCount.set(image, 0);

    kBandY.set(image, 80);
    kTopLimit.set(image, 0);
    kBottomLimit.set(image, 165);
    kClipLeft.set(image, 0);
    kClipRight.set(image, 319);
    kMotion.set(image, 4);
    kSpeed.set(image, 4);
    kPixelsSinceGlyph.set(image, 8);
    kGlyphOffset.set(image, 0);
    kFontSlot.set(image, 0);
    kDoubleHeight.set(image, 0);
    for (unsigned i = 0; i < 8; ++i) kMaskColours.set(image, i, 277);

    kScriptCursor.set(image, 0xFFFF);
    // Five bytes without a terminating zero: the marker itself ends the script.
    std::memcpy(image.bytes(kScriptText, 5).data(), "[END]", 5);

    for (unsigned i = 0; i < 8; ++i) {
        kFontSlotHeights.set(image, i, kBuiltInFontHeights[i]);
        kFontSlotRomSelectors.set(image, i, kFontSelectors[i]);
    }
    for (unsigned i = 0; i < 5; ++i) kRowMoveTable.set(image, i, kRowMoveValues[i]);
}

IntroImage makeDefaultImage() {
    IntroImage image;
    writeImageTables(image);
    const auto picture = assets::builtinPictureBlock();
    // The smaller size bounds the copy: a longer asset is cut, a shorter one leaves the remaining
    // bytes as they were.
    std::copy_n(picture.begin(), std::min(picture.size(), kPictureBlockSize),
                image.blocks.begin() + kPictureBlockStart);
    const auto banner = assets::builtinBanner();
    std::copy_n(banner.begin(), std::min(banner.size(), kExitBannerSize), image.exitBanner.begin());
    return image;
}

}  // namespace intro
