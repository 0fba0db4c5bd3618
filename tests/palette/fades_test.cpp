#include "palette/fades.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/effects_fixture.h"

namespace intro {
namespace {

struct Fades : EffectsTest {
    // The DAC as it stood each time a palette write began (port 3C8h).
    std::vector<std::array<uint8_t, 768>> dacAtEachWrite;

    void SetUp() override {
        // Every component value 0 to 63 appears in the DAC.
        for (size_t i = 0; i < 768; ++i) pc.dac[i] = static_cast<uint8_t>((i * 11) % 64);
        // Entry 7 of the picture palette is black, entry 8 white.
        for (size_t c = 0; c < 3; ++c) {
            image.setU8(layout::kPicturePalette + 3 * 7 + c, 0);
            image.setU8(layout::kPicturePalette + 3 * 8 + c, 63);
        }
        pc.beforeOut = [this](uint16_t port, uint8_t) {
            if (port != 0x3C8) return;
            dacAtEachWrite.push_back(pc.dac);
            // A step's work outlasts the retrace it waited for, so the next
            // step meets a retrace of its own.
            pc.inRetrace = false;
        };
    }
    size_t dacDataWrites() const {
        return static_cast<size_t>(std::count_if(pc.portWrites.begin(), pc.portWrites.end(),
                                                 [](const auto& w) { return w.port == 0x3C9; }));
    }
    static bool allZero(std::span<const uint8_t> bytes) {
        return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
    }
};

TEST_F(Fades, FadeToBlackLowersEveryComponentOneLevelPerStepFor64Steps) {
    const auto start = pc.dac;
    fadeToBlack(player);
    dacAtEachWrite.push_back(pc.dac);
    // dacAtEachWrite[k] is the DAC after k steps.
    ASSERT_EQ(dacAtEachWrite.size(), 65u);
    for (int k = 0; k <= 64; ++k)
        for (size_t i = 0; i < 768; ++i)
            ASSERT_EQ(dacAtEachWrite[k][i], std::max(0, start[i] - k))
                << "step " << k << " byte " << i;
    EXPECT_EQ(pc.retraces, 64u);
    EXPECT_EQ(pc.statusReads, 128u);  // one wait per step
    EXPECT_EQ(dacDataWrites(), 64u * 768u);
    EXPECT_TRUE(allZero(paletteWork()));
}

TEST_F(Fades, The64thFadeToBlackStepWritesZerosAgain) {
    for (int k = 0; k < 63; ++k) fadeToBlackStep(player);
    EXPECT_TRUE(allZero(pc.dac));
    pc.portWrites.clear();
    fadeToBlackStep(player);
    EXPECT_EQ(dacDataWrites(), 768u);
    for (const auto& w : pc.portWrites)
        if (w.port == 0x3C9) {
            ASSERT_EQ(w.value, 0);
        }
}

TEST_F(Fades, FadeInPictureBlacksOutCopiesThenRisesToThePicturePalette) {
    std::vector<std::array<uint8_t, 768>> dacAtCopy;
    pc.onVideoWrite = [&](uint16_t offset) {
        if (offset == 0) dacAtCopy.push_back(pc.dac);
    };
    const uint32_t clisBefore = pc.cliCount;
    fadeInPicture(player);
    dacAtEachWrite.push_back(pc.dac);

    // The blackout is one masked stretch; the picture lands on black in one block.
    EXPECT_EQ(pc.cliCount - clisBefore, 1u);
    EXPECT_TRUE(pc.interruptsEnabled);
    ASSERT_EQ(dacAtCopy.size(), 1u);
    EXPECT_TRUE(allZero(dacAtCopy[0]));
    ASSERT_EQ(pc.writes.size(), 1u);
    EXPECT_EQ(pc.writes[0].size, 64000u);
    EXPECT_FALSE(pc.writes[0].displayBlanked);
    EXPECT_TRUE(std::equal(picturePixels().begin(), picturePixels().end(), pc.graphics.begin()));

    // dacAtEachWrite: before the blackout, then after 0, 1, ..., 64 steps.
    ASSERT_EQ(dacAtEachWrite.size(), 66u);
    const auto target = picturePalette();
    for (int k = 0; k <= 64; ++k)
        for (size_t i = 0; i < 768; ++i)
            ASSERT_EQ(dacAtEachWrite[k + 1][i], std::min<int>(k, target[i]))
                << "step " << k << " byte " << i;
    const auto white = [](const std::array<uint8_t, 768>& dac) {
        return dac[24] == 63 && dac[25] == 63 && dac[26] == 63;
    };
    EXPECT_FALSE(white(dacAtEachWrite[63]));
    EXPECT_TRUE(white(dacAtEachWrite[64]));
    for (size_t k = 1; k < dacAtEachWrite.size(); ++k)
        EXPECT_EQ(dacAtEachWrite[k][21] | dacAtEachWrite[k][22] | dacAtEachWrite[k][23], 0) << k;

    // The picture palette as stored, not as the DAC held it before, and in PaletteWork too.
    EXPECT_TRUE(std::equal(pc.dac.begin(), pc.dac.end(), target.begin()));
    EXPECT_TRUE(std::equal(paletteWork().begin(), paletteWork().end(), target.begin()));
}

TEST_F(Fades, FadeInStepWaitsTwiceOnOneRetrace) {
    pc.dac.fill(0);
    for (int k = 0; k < 10; ++k) fadeInStep(player);
    EXPECT_EQ(pc.retraces, 10u);
    EXPECT_EQ(pc.statusReads, 30u);  // the second wait returns at once inside the same retrace
}

// runFrame is a plain function pointer; the frame reports through this.
Fades* fadeUnderTest = nullptr;
std::vector<size_t> stepsBeforeEachFrame;

TEST_F(Fades, FadeOutRunsOneFrameBetweenEachTwoSteps) {
    fadeUnderTest = this;
    stepsBeforeEachFrame.clear();
    player.runFrame = [](Player&) {
        stepsBeforeEachFrame.push_back(fadeUnderTest->dacAtEachWrite.size());
    };
    fadeOutWithFrames(player);
    std::vector<size_t> expected;
    for (size_t k = 1; k <= 63; ++k) expected.push_back(k);
    EXPECT_EQ(stepsBeforeEachFrame, expected);  // none before the first step or after the last
    EXPECT_EQ(dacAtEachWrite.size(), 64u);
    EXPECT_TRUE(allZero(pc.dac));
    EXPECT_TRUE(allZero(paletteWork()));
}

TEST_F(Fades, FadeOutCarriesAlongWhatFramesDoToTheDac) {
    // Each frame lights entry 5 in full; each step fades what it finds.
    player.runFrame = [](Player& p) {
        const uint8_t white[3] = {63, 63, 63};
        p.pc.out8(0x3C8, 5);
        for (uint8_t c : white) p.pc.out8(0x3C9, c);
    };
    fadeOutWithFrames(player);
    EXPECT_EQ(dacEntry(5), (Rgb{62, 62, 62}));
    EXPECT_EQ(dacEntry(6), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace intro
