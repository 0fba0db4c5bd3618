/*
 * Runs bracketed script commands and checks what they leave in the image's fields and on the fake
 * machine's ports, palette and tick counter. In the fixture tests, run takes a script whose
 * closing "A" is ordinary text after the commands. Image and machine state carry over from one run
 * to the next within a test, so cases that depend on a starting value set it first. The music
 * restart test builds its own player and calls fetchTextChar directly, because it needs a machine
 * that records state during a port write.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "image/default_image.h"
#include "image/layout.h"
#include "machine/timer_services.h"
#include "scroller/script_reader.h"
#include "support/scroller_fixture.h"

namespace intro {
namespace {

using namespace layout;
using Commands = testing_scroller::ScrollerFixture;

TEST_F(Commands, CycleCommandsSetTheirSlotFieldsAndLeaveTheCounter) {
    // A nonzero start value, so a command that cleared the counter would show up.
    kCycleCounter.set(image, 3, 9);
    run("[Cc 3,16,31,1,5]A");
    EXPECT_EQ(kCycleFirst.get(image, 3), 16);
    EXPECT_EQ(kCycleLast.get(image, 3), 31);
    EXPECT_EQ(kCycleDirection.get(image, 3), 1);  // written before the delay
    EXPECT_EQ(kCycleDelay.get(image, 3), 5);
    EXPECT_EQ(kCycleCounter.get(image, 3), 9);

    // 300 is 256 + 44, so the first colour ends up as 44.
    run("[Cs 4,7][Cd 4,1][Cf 4,300][Cl 4,20]A");
    EXPECT_EQ(kCycleDelay.get(image, 4), 7);
    EXPECT_EQ(kCycleDirection.get(image, 4), 1);
    EXPECT_EQ(kCycleFirst.get(image, 4), 44);  // byte values act by their low 8 bits
    EXPECT_EQ(kCycleLast.get(image, 4), 20);
}

TEST_F(Commands, CycleSlotNumbersWrapAtSixteen) {
    const uint8_t after = image.u8(kCycleDelay.offset);  // the array after the last colours
    // Both numbers reach slot 15, the last one: 31 - 16 = 15 and 9999 = 624 * 16 + 15.
    run("[Cl 31,99][Cf 9999,98]A");
    EXPECT_EQ(kCycleLast.get(image, 15), 99);
    EXPECT_EQ(kCycleFirst.get(image, 9999 % 16), 98);
    EXPECT_EQ(image.u8(kCycleDelay.offset), after);
}

TEST_F(Commands, MusicCommandActsByTheLowByteOfItsParameter) {
    struct Case {
        const char* script;
        uint8_t enabled;
        uint16_t noteIndex;
        bool speakerSilenced;
    };
    // 258 is 0x102, whose low byte 2 selects the restart just as a plain 2 does. Other values are
    // stored as the enabled flag and leave the note index and speaker alone.
    const Case cases[] = {
        {"[M 0]A", 0, 5, false},      {"[M 1]A", 1, 5, false},  {"[Mx7]A", 7, 5, false},
        {"[M 2]A", 1, 0xFFFF, true},  {"[M 258]A", 1, 0xFFFF, true},
    };
    for (const auto& c : cases) {
        // None of the cases expects 3 as the result, so a command that stored nothing would fail.
        // Silencing clears the low two bits of port 0x61, turning 0x33 into 0x30.
        kNoteIndex.set(image, 5);
        kMusicEnabled.set(image, 3);
        pc.port61 = 0x33;
        run(c.script);
        EXPECT_EQ(kMusicEnabled.get(image), c.enabled) << c.script;
        EXPECT_EQ(kNoteIndex.get(image), c.noteIndex) << c.script;
        EXPECT_EQ(pc.port61 == 0x30, c.speakerSilenced) << c.script;
    }
}

// The speaker goes off while music and note index still hold their old
// values; the index is reset before music is switched on.
struct OrderRecordingPc : testing_pc::FakePc {
    IntroImage* image = nullptr;
    // -1 cannot come from the unsigned fields, so it means no speaker write was seen. A later
    // write to port 0x61 replaces the recorded values.
    int enabledAtSpeakerOff = -1, indexAtSpeakerOff = -1;
    void out8(uint16_t port, uint8_t value) override {
        if (port == 0x61 && image) {
            enabledAtSpeakerOff = kMusicEnabled.get(*image);
            indexAtSpeakerOff = kNoteIndex.get(*image);
        }
        FakePc::out8(port, value);
    }
};

TEST(MusicRestart, SilencesTheSpeakerBeforeTouchingThePlayerState) {
    auto image = std::make_unique<IntroImage>(makeDefaultImage());
    OrderRecordingPc pc;
    pc.image = image.get();
    Player player{*image, pc};
    // Both start values differ from the final 1 and 0xFFFF, so the recorded pair tells whether the
    // port write came first.
    kMusicEnabled.set(*image, 0);
    kNoteIndex.set(*image, 40);
    std::memcpy(image->bytes(kScriptText, 6).data(), "[M 2]A", 6);
    fetchTextChar(player);
    EXPECT_EQ(pc.enabledAtSpeakerOff, 0);
    EXPECT_EQ(pc.indexAtSpeakerOff, 40);
    EXPECT_EQ(kNoteIndex.get(*image), 0xFFFF);
    EXPECT_EQ(kMusicEnabled.get(*image), 1);
}

TEST_F(Commands, PaletteColourGoesThroughScratchRgbToTheDac) {
    // 261 is 256 + 5, so palette entry 5 is set.
    run("[Pc 261,63,0,32]A");
    EXPECT_EQ(pc.dac[5 * 3 + 0], 63);
    EXPECT_EQ(pc.dac[5 * 3 + 1], 0);
    EXPECT_EQ(pc.dac[5 * 3 + 2], 32);
    EXPECT_EQ(image.u8(kScratchRgb), 63);
    EXPECT_EQ(image.u8(kScratchRgb + 2), 32);
}

TEST_F(Commands, PaletteRestoreStaysInsideThePicturePalette) {
    auto palette = image.bytes(kPicturePalette, kPaletteSize);
    // Values run from 1 to 62: never zero, so a restored entry differs from the cleared DAC, and
    // within the DAC's six bits.
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(1 + i % 62);
    auto restored = [&](unsigned entry) {
        return pc.dac[3 * entry] == palette[3 * entry] &&
               pc.dac[3 * entry + 2] == palette[3 * entry + 2];
    };
    struct Case {
        const char* script;
        unsigned first, last;  // entries that must be restored
        size_t dataWrites;     // DAC data bytes written
    };
    // Each entry takes three data bytes: 250 + 10 is cut to entries 250 to 255, giving 6 * 3 = 18.
    // In the last case first exceeds last, so the loop over entries checks nothing and only the
    // write count and entry 0 matter.
    const Case cases[] = {
        {"[Pr 0,256]A", 0, 255, 768},
        {"[Pr 10,3]A", 10, 12, 9},
        {"[Pr 250,10]A", 250, 255, 18},  // cut at the end of the palette
        {"[Pr 300,5]A", 255, 255, 3},    // start kept inside the palette
        {"[Pr 10,0]A", 1, 0, 0},         // nothing to restore
    };
    for (const auto& c : cases) {
        pc.dac.fill(0);
        pc.portWrites.clear();
        run(c.script);
        size_t writes = 0;
        // 0x3C9 is the VGA DAC data port; index writes go elsewhere and are not counted.
        for (const auto& w : pc.portWrites) writes += w.port == 0x3C9;
        EXPECT_EQ(writes, c.dataWrites) << c.script;
        for (unsigned e = c.first; e <= c.last; ++e) EXPECT_TRUE(restored(e)) << c.script << e;
        EXPECT_EQ(pc.dac[0], c.first == 0 ? palette[0] : 0) << c.script;  // no wrap to entry 0
    }
}

TEST_F(Commands, SpeedCommandGivesTwoFourEightAndEight) {
    const std::pair<const char*, uint16_t> cases[] = {
        {"[Ts 0]A", 2}, {"[Ts 1]A", 4}, {"[Ts 2]A", 8}, {"[Ts 3]A", 8}};
    for (const auto& [script, speed] : cases) {
        run(script);
        EXPECT_EQ(kSpeed.get(image), speed) << script;
        // Moving a row left by speed bytes leaves 328 - speed bytes to copy, counted in words: 163
        // for speed 2, 160 for speed 8.
        EXPECT_EQ(kRowMoveWords.get(image), (328 - speed) / 2) << script;
    }
}

TEST_F(Commands, MotionCommandReversesOnThreeAndStoresOtherwise) {
    struct Case {
        uint8_t before;
        const char* script;
        uint8_t after;
    };
    // Reversal keeps only the flipped low bit: 4 becomes 1 and 7 becomes 0. Reversing twice from 4
    // therefore ends at 0, not back at 4.
    const Case cases[] = {
        {0, "[Tw 3]A", 1}, {1, "[Tw 3]A", 0}, {4, "[Tw 3]A", 1}, {7, "[Tw 3]A", 0},
        {0, "[Tw 259]A", 1}, {4, "[Tw 0]A", 0}, {0, "[Tw 4]A", 4}, {0, "[Tw 9]A", 9},
        {0, "[Tw 3][Tw 3]A", 0}, {4, "[Tw 3][Tw 3]A", 0},
    };
    for (const auto& c : cases) {
        kMotion.set(image, c.before);
        run(c.script);
        EXPECT_EQ(kMotion.get(image), c.after) << int{c.before} << " " << c.script;
    }
}

TEST_F(Commands, BandAndMaskCommandsStoreWholeWords) {
    run("[Tl 12][Tr 300][Tt 7][Tb 150][Tm 1,2,3,4,5,6,7,300]A");
    EXPECT_EQ(kClipLeft.get(image), 12);
    EXPECT_EQ(kClipRight.get(image), 300);
    EXPECT_EQ(kTopLimit.get(image), 7);
    EXPECT_EQ(kBottomLimit.get(image), 150);
    EXPECT_EQ(kMaskColours.get(image, 0), 300);  // the first value goes last
    // Index 7 holds the first value, 1, and index 1 holds the seventh, 7.
    for (unsigned i = 1; i < 8; ++i) EXPECT_EQ(kMaskColours.get(image, i), 8 - i);
}

TEST_F(Commands, OneColourFillsTheWholeMap) {
    // The colour is a byte, so 300 fills the map with 44.
    run("[Tc 300]A");
    for (size_t i = 0; i < kColourMapSize; ++i) ASSERT_EQ(image.u8(kColourMap + i), 44) << i;
}

TEST_F(Commands, VerticalOffsetLastsUntilTheNextFontSetting) {
    run("[Tv 3]A");
    EXPECT_EQ(kGlyphOffset.get(image), 3);
    // Setting the offset to 0 first makes the recalculation visible. Font 1 has 14 rows, centred
    // in the 32-row cell: (32 - 14) / 2 = 9. Doubled to 28 rows it gives 2.
    run("[Tv 0][Tf 1]A");
    EXPECT_EQ(kGlyphOffset.get(image), 9);
    run("[Tv 0][Td 1]A");
    EXPECT_EQ(kGlyphOffset.get(image), 2);
    // The speed command recalculates the offset too, and the doubled font 1 is still selected, so
    // 2 returns.
    run("[Tv 0][Ts 1]A");
    EXPECT_EQ(kGlyphOffset.get(image), 2);
}

TEST_F(Commands, ScreenBlankingAndWaiting) {
    run("[Sb 0]A");
    // Bit 0x20 of sequencer register 1 turns the VGA display off, so a set bit means a blank
    // screen.
    EXPECT_NE(pc.sequencer[1] & 0x20, 0);
    run("[Sb 1]A");
    EXPECT_EQ(pc.sequencer[1] & 0x20, 0);
    run("[Sb 256]A");  // low byte 0
    EXPECT_NE(pc.sequencer[1] & 0x20, 0);

    // Measured as a difference, since the earlier runs share the same tick counter.
    const uint32_t before = pc.tickCount;
    run("[Sw 100]A");
    EXPECT_EQ(pc.tickCount - before, delayTicksFor(100));
}

}  // namespace
}  // namespace intro
