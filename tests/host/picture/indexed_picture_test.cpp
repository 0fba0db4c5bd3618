/*
 * Checks how a frame becomes palette indices, both within 256 colours and beyond, and how a row of
 * source pixels is picked for another width or height without blending.
 */
#include "host/picture/indexed_picture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(IndexedPictureTest, ColoursAreNumberedAsTheyFirstAppear) {
    const pc::Frame frame{
        4, 2, {0x102030, 0x102030, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x102030, 0x000000, 0x0A0B0C}};
    host::IndexedPicture p;
    host::indexFrame(frame, p);
    EXPECT_TRUE(p.exact);
    ASSERT_EQ(p.colours, 4);
    // Repeats reuse their first number: white, third in the frame, becomes 1 and stays 1 at the
    // fifth pixel.
    EXPECT_EQ(p.pixels, (std::vector<uint8_t>{0, 0, 1, 2, 1, 0, 2, 3}));
    EXPECT_EQ(p.palette[3], 0x0A0B0Cu);
}

TEST(IndexedPictureTest, PastTwoHundredFiftySixColoursTheRestTakeTheNearest) {
    pc::Frame frame{300, 1, {}};
    // The first 256 pixels are distinct reds that fill the palette; pixel 256 + k repeats red k
    // with blue 1, so entry k is its single nearest.
    for (uint32_t i = 0; i < 300; ++i)
        frame.pixels.push_back(i < 256 ? i << 16 : ((i - 256) << 16) | 1);
    host::IndexedPicture p;
    host::indexFrame(frame, p);
    EXPECT_FALSE(p.exact);
    EXPECT_EQ(p.colours, 256);
    for (size_t i = 256; i < 300; ++i) EXPECT_EQ(p.pixels[i], i - 256);  // one blue step away
}

// Each output pixel shows one source pixel, in order; scaled up, every source
// pixel shows.
TEST(IndexedPictureTest, RoundedTapsShowEverySourcePixelInOrder) {
    for (auto [from, to] : {std::pair{200, 480}, {320, 640}, {400, 480}, {720, 640}, {200, 1080}}) {
        const std::vector<int> taps = host::nearestTaps(from, to);
        ASSERT_EQ(taps.size(), static_cast<size_t>(to));
        std::set<int> shown(taps.begin(), taps.end());
        for (size_t i = 1; i < taps.size(); ++i) EXPECT_LE(taps[i - 1], taps[i]);
        EXPECT_EQ(taps.front(), 0);
        // Scaling down has to skip source pixels, so only order and the start at 0 hold there.
        if (to >= from) {
            EXPECT_EQ(shown.size(), static_cast<size_t>(from)) << from << " to " << to;
            EXPECT_EQ(taps.back(), from - 1);
        }
    }
    // The 9-dot text cells lose their ninth column at 640 wide.
    const std::vector<int> columns = host::nearestTaps(720, 640);
    // Output 7 shows source 7 and output 8 shows source 9, so source 8 is skipped.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(columns[static_cast<size_t>(x)], x);
    EXPECT_EQ(columns[8], 9);
}

}  // namespace
