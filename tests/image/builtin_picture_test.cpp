// The built-in picture block and banner, as the build embeds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

#include "image/builtin_assets.h"
#include "image/default_image.h"
#include "image/intro_image.h"

namespace {

constexpr size_t kHeader = 10;
constexpr size_t kPalette = 10;
// The palette is 256 entries of three bytes, so the pixels start at 10 + 768 = 778.
constexpr size_t kPixels = 778;
constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kChaserFirst = 245;
constexpr int kChaserLast = 252;

// Colour 245, for example, is read from bytes 745 to 747, since 10 + 3 * 245 = 745. Nothing is
// range-checked here, so callers assert the block size first.
std::array<uint8_t, 3> entry(std::span<const uint8_t> block, int colour) {
    const size_t at = kPalette + 3 * static_cast<size_t>(colour);
    return {block[at], block[at + 1], block[at + 2]};
}

// Pixels lie row by row, one byte each: x = 5, y = 2 is byte 778 + 320 * 2 + 5 = 1423. The caller
// must keep x and y inside the picture, because an x of -1 would read the end of the row above.
uint8_t pixel(std::span<const uint8_t> block, int x, int y) {
    return block[kPixels + static_cast<size_t>(kWidth * y + x)];
}

TEST(BuiltinPicture, BlockIsSizedAndHeaderIsZero) {
    const auto block = intro::assets::builtinPictureBlock();
    // An assertion that ends the test, because the lines after it read the block at fixed offsets.
    ASSERT_EQ(block.size(), intro::kPictureBlockSize);
    EXPECT_TRUE(std::all_of(block.begin(), block.begin() + kHeader, [](uint8_t b) { return b == 0; }));
}

TEST(BuiltinPicture, PaletteHoldsSixBitLevelsBlackAndTwoChaserColours) {
    const auto block = intro::assets::builtinPictureBlock();
    ASSERT_EQ(block.size(), intro::kPictureBlockSize);
    for (size_t i = kPalette; i < kPixels; ++i) EXPECT_LE(block[i], 63) << "palette byte " << i - kPalette;

    EXPECT_EQ(entry(block, 0), (std::array<uint8_t, 3>{0, 0, 0}));
    // Cycling rotates a lit and a dark bulb colour, four entries each.
    for (int c = 246; c <= 248; ++c) EXPECT_EQ(entry(block, c), entry(block, 245)) << c;
    for (int c = 250; c <= 252; ++c) EXPECT_EQ(entry(block, c), entry(block, 249)) << c;
    EXPECT_NE(entry(block, 245), entry(block, 249));

    // Entries 1-15 are solid colours a script can name: none black, no two alike.
    std::set<std::array<uint8_t, 3>> solids;
    for (int c = 1; c <= 15; ++c) {
        EXPECT_NE(entry(block, c), entry(block, 0)) << c;
        // A set keeps equal colours once, so a size of 15 below proves that no two of the entries
        // are alike.
        solids.insert(entry(block, c));
    }
    EXPECT_EQ(solids.size(), 15u);
}

TEST(BuiltinPicture, PictureIsRichAndUsesEveryChaserColour) {
    const auto block = intro::assets::builtinPictureBlock();
    ASSERT_EQ(block.size(), intro::kPictureBlockSize);
    std::array<size_t, 256> uses{};
    // Counts how often each palette index occurs; the three checks below all read this histogram.
    for (size_t i = kPixels; i < block.size(); ++i) ++uses[block[i]];

    for (int c = kChaserFirst; c <= kChaserLast; ++c) EXPECT_GT(uses[c], 0u) << "colour " << c;
    const auto distinct = std::count_if(uses.begin(), uses.end(), [](size_t n) { return n > 0; });
    EXPECT_GE(distinct, 160);
    // No colour floods the picture.
    EXPECT_LT(*std::max_element(uses.begin(), uses.end()), kWidth * kHeight / 10u);
}

// Cycling moves the triple of entry k to k + 1, so the lights only run if
// each chaser colour sits next to the one that follows it.
TEST(BuiltinPicture, ChaserColoursFollowOneAnotherAlongAPath) {
    const auto block = intro::assets::builtinPictureBlock();
    ASSERT_EQ(block.size(), intro::kPictureBlockSize);
    for (int c = kChaserFirst; c <= kChaserLast; ++c) {
        // The cycle closes on itself: 252 is followed by 245.
        const int next = c == kChaserLast ? kChaserFirst : c + 1;
        int pairs = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (pixel(block, x, y) != c) continue;
                bool found = false;
                // Looks for the next colour in the 9 x 9 square around the pixel and stops at the
                // first hit. The bounds are tested before the pixel is read, so a neighbour beyond
                // an edge is skipped and not taken from another row.
                for (int dy = -4; dy <= 4 && !found; ++dy)
                    for (int dx = -4; dx <= 4 && !found; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        found = nx >= 0 && nx < kWidth && ny >= 0 && ny < kHeight && pixel(block, nx, ny) == next;
                    }
                // Adds one for a pixel that has the next colour nearby, however many such
                // neighbours it has.
                pairs += found;
            }
        EXPECT_GE(pairs, 20) << "colour " << c << " is seldom followed by " << next;
    }
}

TEST(BuiltinBanner, IsThirtyThreePrintableCharactersPaddedWithZerosInTheImage) {
    const auto banner = intro::assets::builtinBanner();
    ASSERT_EQ(banner.size(), 33u);
    for (uint8_t c : banner) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << int{c};

    const intro::IntroImage image = intro::makeDefaultImage();
    EXPECT_TRUE(std::equal(banner.begin(), banner.end(), image.exitBanner.begin()));
    // The image's banner field is longer than the text, and the bytes after the 33 characters must
    // be zero.
    EXPECT_TRUE(std::all_of(image.exitBanner.begin() + 33, image.exitBanner.end(), [](uint8_t b) { return b == 0; }));
    const auto picture = intro::assets::builtinPictureBlock();
    // The default image must carry the embedded picture block unchanged at its fixed place among
    // the blocks.
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), image.blocks.begin() + intro::kPictureBlockStart));
}

}  // namespace
