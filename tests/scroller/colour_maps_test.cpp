#include <gtest/gtest.h>

#include "image/layout.h"
#include "scroller/colour_maps.h"
#include "support/scroller_fixture.h"

namespace intro {
namespace {

using namespace layout;
using ColourMaps = testing_scroller::ScrollerFixture;

// With the colour list set to 100 + j, map entry (k, x) shows which pattern
// index lies there.
TEST_F(ColourMaps, NinePatternsLayTheirGradients) {
    struct Case {
        unsigned pattern;
        unsigned k, x, index;
    };
    const Case cases[] = {
        {0, 0, 0, 31}, {0, 31, 5, 0},  {1, 0, 7, 0},   {1, 17, 2, 17}, {2, 9, 0, 0},
        {2, 9, 7, 7},  {3, 0, 0, 7},   {3, 30, 6, 1},  {4, 0, 0, 0},   {4, 31, 7, 38},
        {5, 0, 7, 0},  {5, 31, 0, 38}, {6, 31, 0, 0},  {6, 0, 7, 38},  {7, 31, 7, 0},
        {7, 0, 0, 38}, {8, 15, 3, 0},  {8, 16, 4, 0},  {8, 0, 0, 18},  {8, 31, 7, 18},
        {8, 20, 1, 6},
    };
    for (unsigned j = 0; j < 39; ++j) image.setU8(kPaletteWork + j, static_cast<uint8_t>(100 + j));
    for (const auto& c : cases) {
        buildColourMap(player, static_cast<uint16_t>(c.pattern));
        EXPECT_EQ(colourMap(c.k, c.x), 100 + c.index)
            << "pattern " << c.pattern << " at " << c.k << "," << c.x;
    }
    buildColourMap(player, 9);  // taken modulo 9: pattern 0
    EXPECT_EQ(colourMap(0, 0), 131);
}

TEST_F(ColourMaps, ColourRunWritesCountPlusOneEntriesModulo256) {
    struct Case {
        const char* script;
        unsigned written;  // K + 1
        uint8_t first, last;
    };
    const Case cases[] = {
        {"[Ti 2,100]A", 9, 100, 108},  {"[Ti 2,250]A", 9, 250, 2},
        {"[Ti 0,16]A", 33, 16, 48},    {"[Ti 8,1]A", 19, 1, 19},
        {"[Ti 13,1]A", 39, 1, 39},  // pattern 13 acts as pattern 4
    };
    for (const auto& c : cases) {
        std::fill_n(image.bytes(kPaletteWork, 64).begin(), 64, 0xEE);
        run(c.script);
        EXPECT_EQ(colourList(0), c.first) << c.script;
        EXPECT_EQ(colourList(c.written - 1), c.last) << c.script;
        EXPECT_EQ(colourList(c.written), 0xEE) << c.script;
    }
    // Start 250 on pattern 2: index 6 is palette index 0, transparent.
    run("[Ti 2,250]A");
    EXPECT_EQ(colourMap(5, 5), 255);
    EXPECT_EQ(colourMap(5, 6), 0);
    // Pattern 1 from 16 colours cell row k with 16 + k.
    run("[Ti 1,16]A");
    for (unsigned k = 0; k < 32; ++k) EXPECT_EQ(colourMap(k, 3), 16 + k);
}

TEST_F(ColourMaps, ColourListWritesCountEntriesAndKeepsEntryCount) {
    // Pattern 2, K = 8: every index is given.
    run("[Tg 2,1,2,3,4,5,6,7,8]A");
    for (unsigned x = 0; x < 8; ++x) EXPECT_EQ(colourMap(10, x), x + 1);

    // Pattern 8, K = 18: the four corners keep entry 18 from an earlier run.
    run("[Ti 8,200]A");  // entry 18 := 218
    std::string command = "[Tg 8";
    for (int v = 1; v <= 18; ++v) command += "," + std::to_string(v);
    run(command + "]A");
    EXPECT_EQ(colourList(17), 18);
    EXPECT_EQ(colourList(18), 218);
    for (auto [k, x] : {std::pair{0u, 0u}, {0u, 7u}, {31u, 0u}, {31u, 7u}})
        EXPECT_EQ(colourMap(k, x), 218) << k << "," << x;
    EXPECT_EQ(colourMap(15, 3), 1);

    // Pattern 4 while the list still holds the image's zeros: the
    // bottom-right pixel of the cell is transparent.
    std::fill_n(image.bytes(kPaletteWork, 64).begin(), 64, 0);
    command = "[Tg 4";
    for (int v = 1; v <= 38; ++v) command += "," + std::to_string(v);
    run(command + "]A");
    EXPECT_EQ(colourMap(31, 7), 0);
    EXPECT_EQ(colourMap(31, 6), 38);
}

TEST_F(ColourMaps, CountsComeFromTheFontBankHeader) {
    kPatternColourCounts.set(image, 2, 3);  // an image with its own count
    run("[Tg 2,7,8,9]B");
    EXPECT_EQ(colourList(2), 9);
    kPatternColourCounts.set(image, 3, 255);  // the largest count stays in PaletteWork
    const uint8_t after = image.u8(kPaletteWork + kPaletteSize);
    run("[Ti 3,0]B");
    EXPECT_EQ(colourList(255), 255);
    EXPECT_EQ(image.u8(kPaletteWork + kPaletteSize), after);
}

}  // namespace
}  // namespace intro
