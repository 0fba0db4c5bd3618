/*
 * Runs the transition table on the test PC and compares what reaches the screen with the picture
 * in the image. For the eight wipes, one table gives the pixel offsets of each step, and one test
 * joins them into the full expected order, then checks write sizes, retraces and colour cycling
 * against the step count. The fake PC's counters and the cycling slot carry over from one wipe to
 * the next, so they are reset before each. The copy at once, the fades and the wipe of a cleared
 * picture have tests of their own.
 */
#include "transitions/transitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "palette/fades.h"
#include "support/effects_fixture.h"

namespace intro {
namespace {

using Transitions = EffectsTest;

constexpr uint32_t kW = 320, kH = 200;

uint32_t at(uint32_t x, uint32_t y) { return kW * y + x; }

// In pairs, the row runs from the right edge but each pair keeps its left pixel first: 318, 319,
// 316, 317 and so on down to 0, 1. This is the order of two-byte writes.
std::vector<uint32_t> row(uint32_t y, bool rightToLeftInPairs = false) {
    std::vector<uint32_t> out;
    if (rightToLeftInPairs) {
        for (uint32_t x = kW; x >= 2; x -= 2) {
            out.push_back(at(x - 2, y));
            out.push_back(at(x - 1, y));
        }
    } else {
        for (uint32_t x = 0; x < kW; ++x) out.push_back(at(x, y));
    }
    return out;
}

// Goes down the screen row by row, taking the columns in the order given: {0, 319} yields 0, 319,
// 320, 639.
std::vector<uint32_t> columns(std::initializer_list<uint32_t> xs) {
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x : xs) out.push_back(at(x, y));
    return out;
}

std::vector<uint32_t> rows(std::initializer_list<uint32_t> ys) {
    std::vector<uint32_t> out;
    for (uint32_t y : ys) {
        auto r = row(y);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// `steps` times the size of a group must come to 64000, the whole screen: 200 steps of 320 pixels,
// or 160 of 400.
struct Wipe {
    unsigned index;
    const char* name;
    uint32_t steps;
    uint32_t writeSize;                                      // bytes per write call
    std::function<std::vector<uint32_t>(uint32_t k)> group;  // pixel offsets of step k, in order
};

const std::vector<Wipe>& wipes() {
    static const std::vector<Wipe> table = {
        {1, "wipeUp", 200, 2, [](uint32_t k) { return row(199 - k, true); }},
        {2, "wipeDown", 200, 320, [](uint32_t k) { return row(k); }},
        {3, "wipeLeft", 320, 1, [](uint32_t k) { return columns({319 - k}); }},
        {4, "wipeRight", 320, 1, [](uint32_t k) { return columns({k}); }},
        {5, "wipeRowsInward", 100, 320,
         [](uint32_t k) {
             // Step 0 takes rows 0 and 199, step 99 rows 99 and 100, so the halves meet without a
             // row done twice.
             return rows({k, 199 - k});
         }},
        {6, "wipeRowsOutward", 100, 320,
         [](uint32_t k) {
             // The same pairs from the middle: rows 99 and 100 first, 0 and 199 last.
             return rows({99 - k, 100 + k});
         }},
        {7, "wipeColumnsInward", 160, 1,
         [](uint32_t k) {
             // Columns 0 and 319 first, 159 and 160 at step 159.
             return columns({k, 319 - k});
         }},
        {8, "wipeColumnsOutward", 160, 1,
         [](uint32_t k) {
             return columns({159 - k, 160 + k});
         }},
    };
    return table;
}

TEST_F(Transitions, EveryWipeCopiesEachPixelOnceInItsOrderOneStepPerRetrace) {
    for (const auto& wipe : wipes()) {
        SCOPED_TRACE(wipe.name);
        pc.graphics.fill(0xEE);
        pc.writes.clear();
        // The list starts with one open count, which collects the pixels written before the first
        // retrace.
        pc.pixelsBetweenRetraces = {0};
        pc.statusReads = 0;
        pc.retraces = 0;
        pc.inRetrace = false;
        layout::kCycleCounter.set(image, 0, 0);
        layout::kCycleDelay.set(image, 0, 127);  // counts the passes without stepping

        transitionTable()[wipe.index](player);

        std::vector<uint32_t> expected;
        for (uint32_t k = 0; k < wipe.steps; ++k) {
            auto g = wipe.group(k);
            expected.insert(expected.end(), g.begin(), g.end());
        }
        ASSERT_EQ(pc.writtenOffsets(), expected);
        EXPECT_TRUE(std::all_of(pc.writes.begin(), pc.writes.end(),
                                [&](const auto& w) { return w.size == wipe.writeSize; }));
        EXPECT_TRUE(
            std::equal(picturePixels().begin(), picturePixels().end(), pc.graphics.begin()));

        // Each step's pixels, then its cycling pass (which waits for a new
        // retrace), then a second wait inside that retrace.
        const std::vector<uint32_t> perStep(wipe.steps,
                                            static_cast<uint32_t>(wipe.group(0).size()));
        // The last count is left out: it was opened by the final retrace, and no pixel may follow
        // that.
        std::vector<uint32_t> groups(pc.pixelsBetweenRetraces.begin(),
                                     pc.pixelsBetweenRetraces.end() - 1);
        EXPECT_EQ(groups, perStep);
        EXPECT_EQ(pc.pixelsBetweenRetraces.back(), 0u);
        EXPECT_EQ(pc.retraces, wipe.steps);
        EXPECT_EQ(pc.statusReads, 3 * wipe.steps);
        // One cycling pass a step, with the counter wrapping at the delay: 200 steps leave 73, 320
        // leave 66.
        EXPECT_EQ(layout::kCycleCounter.get(image, 0), wipe.steps % 127);
    }
}

TEST_F(Transitions, WipesKeepTheCycledColoursTurning) {
    // The image's slot 0 (245..252, delay 2) steps on every second wipe step.
    for (unsigned e = 0; e < 256; ++e) pc.dac[3 * e] = static_cast<uint8_t>(e % 64);
    const Rgb at252 = dacEntry(252);
    transitionTable()[2](player);  // 200 steps: 100 rotations of 8 entries
    // Entry 252 is place 7 of the eight, and each rotation moves it up one place, wrapping round:
    // 107 % 8 = 3, so its colour ends in entry 248.
    EXPECT_EQ(dacEntry(245 + (7 + 100) % 8), at252);
}

TEST_F(Transitions, CopyAtOnceCopiesBehindABlankedDisplay) {
    // Bit 5 of this register blanks the display; bit 0 is set here to show that blanking leaves it
    // alone.
    pc.sequencer[1] = 0x01;
    layout::kCycleDelay.set(image, 0, 0);
    const auto dac = pc.dac;
    transitionTable()[0](player);
    ASSERT_EQ(pc.writes.size(), 1u);
    EXPECT_EQ(pc.writes[0].size, 64000u);
    EXPECT_TRUE(pc.writes[0].displayBlanked);
    EXPECT_EQ(pc.sequencer[1], 0x01);  // display on again, other bits kept
    EXPECT_TRUE(std::equal(picturePixels().begin(), picturePixels().end(), pc.graphics.begin()));
    EXPECT_EQ(pc.statusReads, 0u);  // no retrace wait, no cycling pass
    EXPECT_EQ(pc.dac, dac);
}

TEST_F(Transitions, TheLastTwoEntriesAreTheFades) {
    // Compares the function pointers; neither fade is run here.
    EXPECT_EQ(transitionTable()[9], &fadeInPicture);
    EXPECT_EQ(transitionTable()[10], &fadeOutWithFrames);
}

TEST_F(Transitions, ExitWithAClearedPictureSweepsColourZeroOverTheScreen) {
    pc.graphics.fill(0x55);  // the picture and the frozen band
    std::fill_n(image.blocks.begin() + layout::kPicturePixels, layout::kPicturePixelCount, 0);
    // Entry 7 is an ordinary inward wipe: it clears the screen just because the picture it copies
    // is all zero.
    transitionTable()[7](player);
    EXPECT_TRUE(std::all_of(pc.graphics.begin(), pc.graphics.begin() + 64000,
                            [](uint8_t b) { return b == 0; }));
    // Video memory past the 64000 visible bytes must keep its fill.
    EXPECT_TRUE(std::all_of(pc.graphics.begin() + 64000, pc.graphics.end(),
                            [](uint8_t b) { return b == 0x55; }));
}

}  // namespace
}  // namespace intro
