#include "pc/rom_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace pc {
namespace {

struct RomFont {
    const char* name;
    std::span<const uint8_t> (*table)();
    int height;
};

const RomFont kFonts[] = {
    {"8x8", romFont8x8, 8},
    {"8x14", romFont8x14, 14},
    {"8x16", romFont8x16, 16},
};

std::vector<uint8_t> glyph(const RomFont& font, int code) {
    const auto rows = font.table().subspan(static_cast<std::size_t>(code * font.height),
                                           static_cast<std::size_t>(font.height));
    return {rows.begin(), rows.end()};
}

bool pixel(const std::vector<uint8_t>& rows, int row, int x) {
    return (rows[static_cast<std::size_t>(row)] >> (7 - x)) & 1;
}

// Rows with at least one pixel set, top to bottom.
std::vector<uint8_t> inkRows(const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> ink;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(ink), [](uint8_t r) { return r; });
    return ink;
}

int leftmost(uint8_t row) { return std::countl_zero(row); }

TEST(RomFonts, EachTableHolds256GlyphsOfItsHeight) {
    for (const auto& font : kFonts) {
        EXPECT_EQ(font.table().size(), static_cast<std::size_t>(256 * font.height)) << font.name;
    }
}

TEST(RomFonts, CapitalAHasItsApexCrossbarAndLegs) {
    // Rows of the apex, the crossbar and the last row of the legs in each size.
    struct Case {
        int apexRow, crossbarRow, footRow;
    };
    const Case cases[] = {{0, 3, 6}, {3, 8, 11}, {2, 7, 11}};
    for (std::size_t i = 0; i < std::size(kFonts); ++i) {
        const auto& font = kFonts[i];
        const auto& c = cases[i];
        const auto a = glyph(font, 'A');
        SCOPED_TRACE(font.name);
        EXPECT_TRUE(pixel(a, c.apexRow, 3));
        EXPECT_FALSE(pixel(a, c.apexRow, 0));
        for (int x = 0; x < 7; ++x) EXPECT_TRUE(pixel(a, c.crossbarRow, x)) << x;
        EXPECT_FALSE(pixel(a, c.crossbarRow, 7));
        for (int x : {0, 1, 5, 6}) EXPECT_TRUE(pixel(a, c.footRow, x)) << x;
        for (int x : {2, 3, 4}) EXPECT_FALSE(pixel(a, c.footRow, x)) << x;
        for (int row = c.footRow + 1; row < font.height; ++row) EXPECT_EQ(a[row], 0) << row;
        for (int row = 0; row < c.apexRow; ++row) EXPECT_EQ(a[row], 0) << row;
    }
}

TEST(RomFonts, BlanksAndBlocks) {
    for (const auto& font : kFonts) {
        SCOPED_TRACE(font.name);
        const std::vector<uint8_t> blank(static_cast<std::size_t>(font.height), 0x00);
        const std::vector<uint8_t> full(static_cast<std::size_t>(font.height), 0xFF);
        EXPECT_EQ(glyph(font, 0x00), blank);
        EXPECT_EQ(glyph(font, 0x20), blank);
        EXPECT_EQ(glyph(font, 0xFF), blank);
        EXPECT_EQ(glyph(font, 0xDB), full);
        // The half blocks split the cell between them, and the vertical line
        // runs through every row: a shifted upper half would break these.
        const auto lower = glyph(font, 0xDC);
        const auto upper = glyph(font, 0xDF);
        for (int row = 0; row < font.height; ++row) {
            EXPECT_EQ(lower[row] ^ upper[row], 0xFF) << row;
            EXPECT_TRUE(lower[row] == 0x00 || lower[row] == 0xFF) << row;
        }
        EXPECT_EQ(upper.front(), 0xFF);
        EXPECT_EQ(lower.back(), 0xFF);
        const auto bar = glyph(font, 0xB3);
        EXPECT_TRUE(std::all_of(bar.begin(), bar.end(), [&](uint8_t r) { return r == bar[0]; }));
        EXPECT_NE(bar[0], 0);
    }
}

TEST(RomFonts, PrintableAsciiGlyphsAreDrawnAndDistinct) {
    for (const auto& font : kFonts) {
        std::set<std::string> seen;
        for (int code = 0x21; code < 0x7F; ++code) {
            const auto g = glyph(font, code);
            EXPECT_FALSE(inkRows(g).empty()) << font.name << " " << code;
            EXPECT_TRUE(seen.insert(std::string(g.begin(), g.end())).second)
                << font.name << " " << code;
        }
    }
}

TEST(RomFonts, CentYenAndGuillemetReplaceTheNordicGlyphs) {
    // What the Nordic code page draws at 9Bh (o slash) in each size.
    const std::vector<std::vector<uint8_t>> nordicOSlash = {
        {0x00, 0x02, 0x7C, 0xCE, 0xD6, 0xE6, 0x7C, 0x80},
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7C, 0xCE, 0xDE, 0xF6, 0xE6, 0x7C, 0x00, 0x00},
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x7C, 0xC6, 0xCE, 0xD6, 0xE6, 0xC6, 0x7C, 0x00, 0x00, 0x00,
         0x00},
    };
    for (std::size_t i = 0; i < std::size(kFonts); ++i) {
        const auto& font = kFonts[i];
        SCOPED_TRACE(font.name);

        // Cent: a bowl open on the right, the stroke standing out above and below it.
        const auto cent = glyph(font, 0x9B);
        EXPECT_NE(cent, nordicOSlash[i]);
        const auto centInk = inkRows(cent);
        ASSERT_GE(centInk.size(), 6u);
        EXPECT_LE(std::popcount(centInk.front()), 2);
        EXPECT_EQ(centInk.front(), centInk.back());
        const auto middle = centInk[centInk.size() / 2];
        EXPECT_GE(std::popcount(middle), 2);
        EXPECT_FALSE(middle & 0x01);

        // Yen: two arms at the top, a single stem at the bottom.
        const auto yenInk = inkRows(glyph(font, 0x9D));
        ASSERT_GE(yenInk.size(), 6u);
        EXPECT_GE(leftmost(yenInk.back()), 2);
        EXPECT_LE(std::popcount(yenInk.back()), 2);
        EXPECT_LT(leftmost(yenInk.front()), leftmost(yenInk.back()));
        EXPECT_NE(yenInk.front() & 0x0F, 0);  // the right arm

        // Right guillemet: points right, the mirror of the left one at AEh.
        const auto rightInk = inkRows(glyph(font, 0xAF));
        const auto leftInk = inkRows(glyph(font, 0xAE));
        ASSERT_EQ(rightInk.size(), leftInk.size());
        ASSERT_GE(rightInk.size(), 3u);
        const auto tip = rightInk.size() / 2;
        EXPECT_GT(leftmost(rightInk[tip]), leftmost(rightInk.front()));
        EXPECT_LT(leftmost(leftInk[tip]), leftmost(leftInk.front()));
    }
}

}  // namespace
}  // namespace pc
