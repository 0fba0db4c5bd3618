#include <gtest/gtest.h>

#include <vector>

#include "image/layout.h"
#include "scroller/glyphs.h"
#include "scroller/script_reader.h"
#include "support/scroller_fixture.h"

namespace intro {
namespace {

using namespace layout;

struct Glyphs : testing_scroller::ScrollerFixture {
    // Every ColourMap entry a distinct nonzero colour, so a drawn pixel tells
    // which map entry it came from.
    void distinctColours() {
        for (size_t i = 0; i < kColourMapSize; ++i)
            image.setU8(kColourMap + i, static_cast<uint8_t>(1 + i % 250));
    }
    uint8_t mapColour(size_t band_row, size_t x) const { return colourMap(band_row - 1, x); }
    // Slot `slot` gets a custom font; glyph `ch` row j is `rows[j]`.
    void customGlyph(unsigned slot, uint8_t ch, const std::array<uint8_t, 16>& rows) {
        kFontSlotRomSelectors.set(image, slot, 0);
        for (size_t j = 0; j < 16; ++j)
            image.setU8(kCustomFonts + kCustomFontSize * (slot - 3) + 16 * ch + j, rows[j]);
    }
    void selectFont(uint8_t slot, uint8_t doubled) {
        kFontSlot.set(image, slot);
        kDoubleHeight.set(image, doubled);
        applyFontSettings(player);
    }
    // Draws the first character of `script` into the GlyphColumn.
    void drawFirst(std::string_view script) {
        setScript(script);
        kPixelsSinceGlyph.set(image, 8);
        scrollStep(player);
    }
    bool rowBlank(size_t row) const {
        for (size_t x = 0; x < 8; ++x)
            if (glyphPixel(row, x) != 0) return false;
        return true;
    }
};

constexpr std::array<uint8_t, 16> kDiagonal = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01,
                                               0x81, 0x42, 0x24, 0x18, 0xFF, 0x00, 0xF0, 0x0F};

TEST_F(Glyphs, FontSettingsPlaceEachSlotInTheColourCell) {
    struct Case {
        uint8_t slot, doubled;
        uint16_t bandHeight, offset, selector;
    };
    const Case cases[] = {
        {0, 0, 8, 12, 3},  {1, 0, 14, 9, 2}, {2, 0, 16, 8, 6}, {7, 0, 16, 8, 6},
        {0, 1, 16, 8, 3},  {1, 5, 28, 2, 2}, {5, 1, 32, 0, 6},
        {9, 0, 14, 9, 2},  // a slot above 7 is taken modulo 8
    };
    for (const auto& c : cases) {
        selectFont(c.slot, c.doubled);
        EXPECT_EQ(kBandGlyphHeight.get(image), c.bandHeight) << int{c.slot};
        EXPECT_EQ(kGlyphOffset.get(image), c.offset) << int{c.slot};
        // offset word, then segment word
        EXPECT_EQ(image.u16(kGlyphTableOffset.offset), c.selector * 0x1000) << int{c.slot};
        EXPECT_EQ(image.u16(kGlyphTableOffset.offset + 2), 0xF000) << int{c.slot};
    }
}

TEST_F(Glyphs, CustomFontSlotPointsIntoTheFontBank) {
    kFontSlotRomSelectors.set(image, 4, 0x0100);  // only the low byte selects
    selectFont(4, 0);
    EXPECT_EQ(kGlyphTableSegment.get(image), kDataSegment);
    EXPECT_EQ(kGlyphTableOffset.get(image), kFontBankStart + 10 + 4096);
}

TEST_F(Glyphs, GlyphRowsAndBitsTakeTheirColoursFromTheMap) {
    distinctColours();
    customGlyph(3, 'A', kDiagonal);
    selectFont(3, 0);  // 16 rows on band rows 9 to 24
    drawFirst("A");
    for (size_t row = 0; row <= 8; ++row) EXPECT_TRUE(rowBlank(row)) << row;
    for (size_t row = 25; row <= 33; ++row) EXPECT_TRUE(rowBlank(row)) << row;
    for (size_t j = 0; j < 16; ++j)
        for (size_t x = 0; x < 8; ++x) {
            const bool set = (kDiagonal[j] << x) & 0x80;
            EXPECT_EQ(glyphPixel(9 + j, x), set ? mapColour(9 + j, x) : 0) << j << "," << x;
        }
    // The column enters the hidden columns of the scroll buffer and the frame
    // shifts it by `speed` (4): its first pixel is now at column 316.
    EXPECT_EQ(scrollPixel(9, 316), mapColour(9, 0));
    EXPECT_EQ(scrollPixel(24, 323), mapColour(24, 7));
}

TEST_F(Glyphs, DoubleHeightDrawsEachRowTwiceFromTheTop) {
    distinctColours();
    customGlyph(3, 'A', kDiagonal);
    selectFont(3, 1);  // 32 band rows, 1 to 32
    drawFirst("A");
    EXPECT_TRUE(rowBlank(0));
    EXPECT_TRUE(rowBlank(33));
    EXPECT_EQ(glyphPixel(1, 0), mapColour(1, 0));
    EXPECT_EQ(glyphPixel(2, 0), mapColour(2, 0));
    EXPECT_EQ(glyphPixel(3, 0), 0);
    EXPECT_EQ(glyphPixel(3, 1), mapColour(3, 1));
    EXPECT_EQ(glyphPixel(32, 7), mapColour(32, 7));  // glyph row 15, 0x0F
    EXPECT_EQ(glyphPixel(31, 0), 0);
}

TEST_F(Glyphs, GlyphsComeFromTheirPlaceInTheTable) {
    distinctColours();
    customGlyph(6, 255, {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01});
    selectFont(6, 0);
    drawFirst("\xFF");
    for (size_t x = 0; x < 8; ++x) EXPECT_EQ(glyphPixel(9, x), mapColour(9, x)) << x;
    EXPECT_TRUE(rowBlank(10));
    EXPECT_EQ(glyphPixel(24, 7), mapColour(24, 7));

    // ROM slot 0: 8-row glyphs, read through the machine at 8 x ch.
    selectFont(0, 0);
    drawFirst("A");
    for (size_t j = 0; j < 8; ++j) {
        const uint8_t bits = testing_pc::romFontByte(3, 8 * 'A' + static_cast<uint32_t>(j));
        for (size_t x = 0; x < 8; ++x)
            EXPECT_EQ(glyphPixel(13 + j, x), ((bits << x) & 0x80) ? mapColour(13 + j, x) : 0);
    }
}

TEST_F(Glyphs, AGlyphEntersEveryEightPixelsAtEverySpeed) {
    for (const char* speedCommand : {"[Ts 0]", "[Ts 1]", "[Ts 2]"}) {
        run(speedCommand);
        setScript("ABCDEFGHIJKLMNOPQRSTUVWX");
        kPixelsSinceGlyph.set(image, 8);
        const uint16_t speed = kSpeed.get(image);
        for (int frame = 0; frame < 24; ++frame) scrollStep(player);
        // The first frame draws a glyph, then one every 8 / speed frames.
        EXPECT_EQ(kScriptCursor.get(image) + 1, 24 * speed / 8) << "speed " << speed;
    }
}

TEST_F(Glyphs, FontAndColourCommandsApplyFromTheCharacterAfterThem) {
    distinctColours();
    customGlyph(3, 'A', kDiagonal);
    selectFont(3, 0);  // 16 rows on band rows 9 to 24
    const auto mapBefore = image.bytes(kColourMap, kColourMapSize);
    const std::vector<uint8_t> colours(mapBefore.begin(), mapBefore.end());
    setScript("A[Tf 0][Tc 77]A");
    kPixelsSinceGlyph.set(image, 8);
    for (int frame = 0; frame < 3; ++frame) scrollStep(player);  // a glyph in frames 1 and 3

    // The second A: the ROM 8 x 8 glyph on band rows 13 to 20, all in colour 77.
    for (size_t row = 0; row <= 33; ++row)
        for (size_t x = 0; x < 8; ++x) {
            const bool inGlyph = row >= 13 && row <= 20;
            const uint8_t bits =
                inGlyph ? testing_pc::romFontByte(3, 8 * 'A' + static_cast<uint32_t>(row - 13)) : 0;
            ASSERT_EQ(glyphPixel(row, x), ((bits << x) & 0x80) ? 77 : 0) << row << "," << x;
        }
    // The first A, 8 pixels further left, keeps its font, place and colours.
    for (size_t j = 0; j < 16; ++j)
        for (size_t x = 0; x < 8; ++x) {
            const bool set = (kDiagonal[j] << x) & 0x80;
            ASSERT_EQ(scrollPixel(9 + j, 308 + x), set ? colours[8 * (8 + j) + x] : 0)
                << j << "," << x;
        }
}

TEST_F(Glyphs, SpeedCommandGovernsTheShiftOfTheFrameItIsReadIn) {
    distinctColours();
    customGlyph(3, 'A',
                {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                 0x80, 0x80});  // the glyph's left column only
    selectFont(3, 0);
    setScript("A[Ts 2]AAA");
    kPixelsSinceGlyph.set(image, 8);
    scrollStep(player);  // A enters, shift 4
    scrollStep(player);  // shift 4
    scrollStep(player);  // [Ts 2] and A: speed 8 already for this shift
    EXPECT_EQ(kSpeed.get(image), 8);
    EXPECT_EQ(kPixelsSinceGlyph.get(image), 8);
    auto glyphStarts = [&] {
        std::vector<size_t> starts;
        for (size_t x = 280; x < 320; ++x)
            if (scrollPixel(12, x) != 0) starts.push_back(x);
        return starts;
    };
    EXPECT_EQ(glyphStarts(), (std::vector<size_t>{304, 312}));  // side by side, pitch 8
    scrollStep(player);                                         // the next glyph enters at once
    EXPECT_EQ(glyphStarts(), (std::vector<size_t>{296, 304, 312}));
}

TEST_F(Glyphs, ShiftLeavesStaleBytesInTheLastColumns) {
    distinctColours();
    customGlyph(3, 'A', {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                         0xFF, 0xFF, 0xFF, 0xFF});
    selectFont(3, 0);
    drawFirst("A");  // speed 4
    for (size_t x = 0; x < 4; ++x) {
        EXPECT_EQ(scrollPixel(12, 324 + x), mapColour(12, 4 + x));  // not yet overwritten
        EXPECT_EQ(scrollPixel(12, 320 + x), mapColour(12, 4 + x));
    }
}

TEST_F(Glyphs, ScrollBufferRowsZeroAndThirtyThreeStayBlank) {
    run("[Tc 9][Td 1][Tf 2]");
    setScript("\xDB\xDB\xDB\xDB");  // full blocks in the ROM stand-in
    for (int frame = 0; frame < 200; ++frame) scrollStep(player);
    for (size_t x = 0; x < kScrollStride; ++x) {
        ASSERT_EQ(scrollPixel(0, x), 0) << x;
        ASSERT_EQ(scrollPixel(33, x), 0) << x;
    }
}

TEST_F(Glyphs, NewGlyphTestComparesSigned) {
    applyFontSettings(player);
    setScript("AB");
    kPixelsSinceGlyph.set(image, 0xFFF0);  // -16: 6 frames at speed 4 before a glyph
    for (int frame = 0; frame < 6; ++frame) scrollStep(player);
    EXPECT_EQ(kScriptCursor.get(image), 0xFFFF);
    scrollStep(player);
    EXPECT_EQ(kScriptCursor.get(image), 0);
}

TEST_F(Glyphs, SpeedEightReadsTheRowMoveTableIntoTheFontBank) {
    kSpeed.set(image, 8);
    applyFontSettings(player);
    EXPECT_EQ(kRowMoveWords.get(image), 160);
    image.setU8(kFontBankStart, 1);  // the high byte of that entry
    applyFontSettings(player);
    EXPECT_EQ(kRowMoveWords.get(image), 160 + 256);

    // A move that long is cut at the end of each row.
    for (size_t r = 1; r <= 32; ++r)
        for (size_t x = 0; x < kScrollStride; ++x)
            image.setU8(kScrollBuffer + r * kScrollStride + x, static_cast<uint8_t>(r));
    kPixelsSinceGlyph.set(image, 0);
    scrollStep(player);
    for (size_t r = 0; r < kScrollRows; ++r)
        for (size_t x = 0; x < kScrollStride; ++x)
            ASSERT_EQ(scrollPixel(r, x), (r >= 1 && r <= 32) ? r : 0) << r << "," << x;
}

TEST_F(Glyphs, HostileFontValuesStayInsideTheCellAndTheFontBank) {
    distinctColours();
    // Heights of 0 and 40 become 1 and 16.
    kFontSlotHeights.set(image, 2, 0);
    selectFont(2, 0);
    EXPECT_EQ(kBandGlyphHeight.get(image), 1);
    kFontSlotHeights.set(image, 2, 40);
    selectFont(2, 1);
    EXPECT_EQ(kBandGlyphHeight.get(image), 32);

    // An offset that pushes the glyph past the cell draws only what fits.
    customGlyph(3, 'A', {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                         0xFF, 0xFF, 0xFF, 0xFF});
    selectFont(3, 0);
    for (const int offset : {30, 32, 1000}) {
        kGlyphOffset.set(image, static_cast<uint16_t>(offset));
        drawFirst("A");
        for (size_t row = 0; row <= 33; ++row)
            EXPECT_EQ(rowBlank(row), offset != 30 || row < 31 || row > 32) << offset << " " << row;
    }

    // The slot-7 position ends before the picture header, which is never read.
    std::fill_n(image.bytes(kPictureHeader, 10).begin(), 10, 0xFF);
    kFontSlotRomSelectors.set(image, 7, 0);
    std::fill_n(image.bytes(kFontBankStart + kFontBankSize - 6, 6).begin(), 6, 0xFF);
    selectFont(7, 0);
    drawFirst("\xFF");  // glyph 255: rows 0 to 5 in the bank, rows 6 to 15 past its end
    for (size_t row = 9; row <= 24; ++row) EXPECT_EQ(rowBlank(row), row >= 15) << row;

    // A custom selector on a slot without a custom font draws blank glyphs.
    kFontSlotRomSelectors.set(image, 1, 0);
    selectFont(1, 0);
    drawFirst("A");
    for (size_t row = 0; row <= 33; ++row) EXPECT_TRUE(rowBlank(row)) << row;
}

TEST_F(Glyphs, SpeedsOutsideTheTableNeverMoveOutsideTheRow) {
    for (const char* script : {"[Ts 4]", "[Ts 9999]", "[Ts 200]"}) {
        run(script);
        for (size_t r = 1; r <= 32; ++r)
            for (size_t x = 0; x < kScrollStride; ++x)
                image.setU8(kScrollBuffer + r * kScrollStride + x, static_cast<uint8_t>(r));
        for (int frame = 0; frame < 50; ++frame) scrollStep(player);
        for (size_t r = 0; r < kScrollRows; ++r)
            for (size_t x = 0; x < kScrollStride; ++x) {
                const uint8_t v = scrollPixel(r, x);
                ASSERT_TRUE(v == 0 || v == r) << script << " " << r << "," << x;
            }
    }
}

TEST_F(Glyphs, AStepBeforeAnyFontSettingsDrawsABlankGlyph) {
    run("[Tc 9]");
    kPixelsSinceGlyph.set(image, 8);
    setScript("\xDB");
    scrollStep(player);  // bandGlyphHeight and glyphTable still 0
    EXPECT_EQ(kPixelsSinceGlyph.get(image), 4);
    for (size_t row = 0; row <= 33; ++row) EXPECT_TRUE(rowBlank(row)) << row;
}

}  // namespace
}  // namespace intro
