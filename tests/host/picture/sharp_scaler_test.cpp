#include "host/picture/sharp_scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::SharpScaler;
using host::Size;

std::vector<uint32_t> drawn(SharpScaler& scaler, const std::vector<uint32_t>& source, Size picture,
                            bool all = true) {
    std::vector<uint32_t> out(static_cast<size_t>(picture.width * picture.height), 0xDEAD);
    scaler.draw(source.data(), reinterpret_cast<uint8_t*>(out.data()), picture.width * 4, all);
    return out;
}

TEST(SharpScalerTest, WholeMultiplesAreNearestNeighbour) {
    // 4 x 2 source to 12 x 6: every output pixel is its source pixel.
    const std::vector<uint32_t> source = {0x000001, 0x000002, 0x000003, 0x000004,
                                          0x0A0000, 0x0B0000, 0x0C0000, 0x0D0000};
    SharpScaler scaler;
    scaler.prepare({4, 2}, {12, 6});
    const auto out = drawn(scaler, source, {12, 6});
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(out[y * 12 + x], source[(y / 3) * 4 + x / 3]) << x << "," << y;
}

TEST(SharpScalerTest, TheFourByThreeStretchKeepsRowsSharp) {
    // 200 rows to 720 (x 3.6): each source row gets at least two rows of its
    // own, and only a row straddling two of them is a blend of those two.
    const auto rows = SharpScaler::taps(200, 720);
    ASSERT_EQ(rows.size(), 720u);
    std::vector<int> pure(200, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_LE(rows[i].first, 199);
        if (i) {
            EXPECT_LE(rows[i].first - rows[i - 1].first, 1);
        }
        if (!rows[i].weight) ++pure[static_cast<size_t>(rows[i].first)];
    }
    for (size_t r = 0; r < pure.size(); ++r) EXPECT_GE(pure[r], 2) << r;
    EXPECT_EQ(rows.back().first, 199);

    // Black over white: exactly one grey row between, and it is grey.
    SharpScaler scaler;
    scaler.prepare({1, 10}, {1, 36});
    std::vector<uint32_t> column(10, 0xFFFFFF);
    std::fill(column.begin(), column.begin() + 4, 0);  // the edge at 14.4 output rows
    const auto out = drawn(scaler, column, {1, 36});
    int grey = 0;
    for (const uint32_t p : out) {
        if (p != 0 && p != 0xFFFFFF) {
            ++grey;
            EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
            EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
        }
    }
    EXPECT_EQ(grey, 1);
}

TEST(SharpScalerTest, RedrawsOnlyRowsThatChanged) {
    std::vector<uint32_t> source(8 * 10, 0x123456);
    SharpScaler scaler;
    scaler.prepare({8, 10}, {16, 12});
    std::vector<uint32_t> out(16 * 12, 0);
    auto rows = scaler.draw(source.data(), reinterpret_cast<uint8_t*>(out.data()), 64, false);
    EXPECT_EQ(rows.first, 0);
    EXPECT_EQ(rows.end, 12);  // the first frame is drawn whole

    rows = scaler.draw(source.data(), reinterpret_cast<uint8_t*>(out.data()), 64, false);
    EXPECT_EQ(rows.end, rows.first);  // nothing changed

    source[9 * 8 + 3] = 0xFFFFFF;  // the last source row
    std::fill(out.begin(), out.end(), 0);
    rows = scaler.draw(source.data(), reinterpret_cast<uint8_t*>(out.data()), 64, false);
    EXPECT_GT(rows.first, 8);
    EXPECT_EQ(rows.end, 12);
    for (int y = 0; y < rows.first; ++y) EXPECT_EQ(out[y * 16], 0u) << y;  // untouched
    EXPECT_EQ(out[11 * 16 + 6], 0xFFFFFFu);
}

}  // namespace
