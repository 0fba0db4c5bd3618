/*
 * Runs entries 0 to 3 of the entry effect table on the test PC and checks the font, palette and
 * timing they leave. The slide test looks inside an effect through two hooks: one on port writes
 * opens a Pass as the font is about to be read, one on video writes completes it when byte 8191 is
 * written. Both hooks share `passes` and the tick count, so SetUp() and then watchReads() must
 * come before the effect. The other tests compare the state before and after.
 */
#include "textfx/entry_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/effects_fixture.h"

namespace intro {
namespace {

struct EntryEffects : EffectsTest {
    struct Pass {
        uint32_t tickAtRead;          // tick count when the pass read the font
        uint32_t tickAtWrite;         // tick count when it wrote it back
        std::array<uint8_t, 3> rows;  // font bytes 0 to 2 after the write
    };
    std::vector<Pass> passes;

    void SetUp() override {
        pc.biosSetVideoMode(0x03);
        for (size_t i = 0; i < pc.text.size(); ++i) pc.text[i] = static_cast<uint8_t>(i * 3);
        for (size_t i = 0; i < pc.fontPlane.size(); ++i)
            pc.fontPlane[i] = static_cast<uint8_t>(i * 13 + 5);
        pc.fontPlane[0] = 0x01;  // only the rightmost pixel
        pc.fontPlane[1] = 0xFF;  // a full row
        pc.fontPlane[2] = 0x80;  // only the leftmost pixel
        pc.fontPlane[8191] = 0x5A;
        pc.onVideoWrite = [this](uint16_t offset) {
            // Offset 8191 is the last byte of the 8192 the slides work on, so a write there stands
            // for the end of a write-back. Writes before the first pass opens are ignored.
            if (offset != 8191 || passes.empty()) return;
            passes.back().tickAtWrite = pc.tickCount;
            passes.back().rows = {pc.fontPlane[0], pc.fontPlane[1], pc.fontPlane[2]};
        };
    }
    // Each pass maps the plane twice (Map Mask 04h), to read and then to
    // write the font; the odd mappings start a pass.
    void watchReads() {
        mappings = 0;
        pc.beforeOut = [this](uint16_t port, uint8_t value) {
            // Port 3C5h is the sequencer's data port, so the index chosen before tells which
            // register is written. Restoring the mask to 03h does not count as a mapping.
            if (port != 0x3C5 || pc.sequencerIndex != 2 || value != 0x04) return;
            if (mappings++ % 2 == 0) passes.push_back({pc.tickCount, 0, {}});
        };
    }
    unsigned mappings = 0;
};

TEST_F(EntryEffects, GlyphsSlideOutOfTheirCellsInEightPasses) {
    struct Case {
        unsigned index;
        std::array<std::array<uint8_t, 3>, 8> rows;  // bytes 0..2 after each pass
    };
    // Each pass moves a row by one pixel and fills with zero: to the right FFh becomes 7Fh, then
    // 3Fh; to the left FEh, then FCh. Eight passes empty any byte.
    const Case cases[] = {
        {2,
         {{{0, 0x7F, 0x40},
           {0, 0x3F, 0x20},
           {0, 0x1F, 0x10},
           {0, 0x0F, 0x08},
           {0, 0x07, 0x04},
           {0, 0x03, 0x02},
           {0, 0x01, 0x01},
           {0, 0, 0}}}},
        {3,
         {{{0x02, 0xFE, 0},
           {0x04, 0xFC, 0},
           {0x08, 0xF8, 0},
           {0x10, 0xF0, 0},
           {0x20, 0xE0, 0},
           {0x40, 0xC0, 0},
           {0x80, 0x80, 0},
           {0, 0, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index == 2 ? "slideGlyphsRight" : "slideGlyphsLeft");
        // The effect before has emptied the font, so each case fills it again. The clearing comes
        // after, because the hook left by the first case is still in place during SetUp().
        SetUp();
        passes.clear();
        pc.tickCount = 0;
        const auto textBefore = pc.text;
        // The plane beyond the first 8192 bytes must come through unchanged.
        const auto planeTail =
            std::vector<uint8_t>(pc.fontPlane.begin() + 8192, pc.fontPlane.end());
        watchReads();

        entryEffectTable()[c.index](player);

        ASSERT_EQ(passes.size(), 8u);
        for (uint32_t n = 0; n < 8; ++n) {
            EXPECT_EQ(passes[n].rows, c.rows[n]) << "pass " << n + 1;
            // 10 centiseconds between the read (and shift) and the write: two ticks.
            EXPECT_EQ(passes[n].tickAtRead, 2 * n) << "pass " << n + 1;
            EXPECT_EQ(passes[n].tickAtWrite, 2 * n + 2) << "pass " << n + 1;
        }
        EXPECT_TRUE(std::all_of(pc.fontPlane.begin(), pc.fontPlane.begin() + 8192,
                                [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::equal(planeTail.begin(), planeTail.end(), pc.fontPlane.begin() + 8192));
        EXPECT_EQ(pc.text, textBefore);  // characters and attributes untouched
        auto work = image.bytes(layout::kBandWork, 8192);
        EXPECT_TRUE(std::all_of(work.begin(), work.end(), [](uint8_t b) { return b == 0; }));
        EXPECT_EQ(pc.graphicsController[6], 0x0E);  // text-mode addressing again
        EXPECT_EQ(pc.sequencer[2], 0x03);
    }
}

TEST_F(EntryEffects, NoEffectTouchesNothing) {
    const auto plane = pc.fontPlane;
    const auto dac = pc.dac;
    // Drops the port writes made while setting up, so that the check sees the effect's own.
    pc.portWrites.clear();
    entryEffectTable()[0](player);
    EXPECT_TRUE(pc.portWrites.empty());
    EXPECT_EQ(pc.fontPlane, plane);
    EXPECT_EQ(pc.dac, dac);
}

TEST_F(EntryEffects, FadeToBlackDarkensTheTextScreenPalette) {
    // DAC components have six bits, hence 0 to 63.
    for (size_t i = 0; i < 768; ++i) pc.dac[i] = static_cast<uint8_t>(i % 64);
    const auto text = pc.text;
    entryEffectTable()[1](player);
    EXPECT_TRUE(std::all_of(pc.dac.begin(), pc.dac.end(), [](uint8_t b) { return b == 0; }));
    auto work = image.bytes(layout::kPaletteWork, 768);
    EXPECT_TRUE(std::all_of(work.begin(), work.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(pc.text, text);
}

}  // namespace
}  // namespace intro
