#include "palette/cycling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/effects_fixture.h"

namespace intro {
namespace {

using Cycling = EffectsTest;

// The DAC after one step of a ring, computed from the ring's own definition:
// the entries first..last counted modulo 256 (with first == last, the 255
// entries other than first), each taking its neighbour's triple.
std::array<uint8_t, 768> afterOneStep(const std::array<uint8_t, 768>& dac, uint8_t first,
                                      uint8_t last, bool down) {
    std::vector<unsigned> ring;
    if (first == last) {
        for (unsigned i = 1; i < 256; ++i) ring.push_back((first + i) % 256);
    } else {
        for (unsigned e = first;; e = (e + 1) % 256) {
            ring.push_back(e);
            if (e == last) break;
        }
    }
    auto out = dac;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned from = down ? ring[(i + 1) % n] : ring[(i + n - 1) % n];
        std::copy_n(dac.begin() + 3 * from, 3, out.begin() + 3 * ring[i]);
    }
    return out;
}

TEST_F(Cycling, StepsAtTheRateOfItsSignedDelay) {
    struct Case {
        uint8_t delay;
        unsigned every;  // the slot steps on every `every`-th pass
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {5, 5}, {127, 127}, {128, 1}, {255, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << int(c.delay));
        allSlotsOff();
        fillDacWithIdentities();
        setSlot(0, 10, 11, c.delay, 0);  // two entries: each step swaps them
        for (unsigned pass = 1; pass <= 300; ++pass) {
            const auto before = pc.dac;
            cyclePalettes(player);
            const bool stepped = pc.dac != before;
            ASSERT_EQ(stepped, pass % c.every == 0) << "pass " << pass;
            ASSERT_LE(layout::kCycleCounter.get(image, 0), 127);
        }
    }
}

TEST_F(Cycling, RingsRotateInTheirDirection) {
    struct Case {
        uint8_t first, last, direction;
        bool down;
    };
    const Case cases[] = {
        {245, 252, 0, false}, {245, 252, 1, true},   // the image's slot 0 range
        {10, 13, 3, false},   {10, 13, 255, false},  // 3 and above act as 0
        {10, 11, 0, false},   {10, 11, 1, true},     // two entries swap
        {0, 255, 0, false},   {0, 255, 1, true},     // the whole DAC
        {250, 5, 0, false},   {250, 5, 1, true},     // a ring across entry 255
        {40, 40, 0, false},   {40, 40, 1, true},     // first == last: once around, skipping first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << int(c.first) << " last " << int(c.last)
                                        << " direction " << int(c.direction));
        allSlotsOff();
        fillDacWithIdentities();
        setSlot(3, c.first, c.last, 0, c.direction);
        const auto before = pc.dac;
        cyclePalettes(player);
        EXPECT_EQ(pc.dac, afterOneStep(before, c.first, c.last, c.down));
        EXPECT_TRUE(pc.interruptsEnabled);
    }
}

TEST_F(Cycling, RingAcrossEntry255MovesTheEndsAsDescribed) {
    allSlotsOff();
    fillDacWithIdentities();
    const Rgb at0 = dacEntry(0), at250 = dacEntry(250), at5 = dacEntry(5), at255 = dacEntry(255);
    setSlot(0, 250, 5, 0, 1);
    rotateSlotDown(player, 16);  // the slot index is taken modulo 16
    EXPECT_EQ(dacEntry(255), at0);
    EXPECT_EQ(dacEntry(5), at250);
    fillDacWithIdentities();
    rotateSlotUp(player, 0);
    EXPECT_EQ(dacEntry(0), at255);
    EXPECT_EQ(dacEntry(250), at5);
    // The triple lifted off the far end stays in ScratchRgb.
    EXPECT_EQ(image.u8(layout::kScratchRgb), at5[0]);
    EXPECT_EQ(image.u8(layout::kScratchRgb + 1), at5[1]);
    EXPECT_EQ(image.u8(layout::kScratchRgb + 2), at5[2]);
}

TEST_F(Cycling, EachDacMoveIsOneMaskedStretchPortForPort) {
    allSlotsOff();
    fillDacWithIdentities();
    setSlot(0, 10, 12, 0, 0);
    pc.portWrites.clear();
    const uint32_t clisBefore = pc.cliCount;
    rotateSlotUp(player, 0);
    // Three entries: the lifted triple, two moves, the dropped triple.
    EXPECT_EQ(pc.cliCount - clisBefore, 4u);
    std::vector<std::pair<uint16_t, uint8_t>> indexWrites;
    size_t dataWrites = 0;
    for (const auto& w : pc.portWrites) {
        if (w.port == 0x3C9)
            ++dataWrites;
        else
            indexWrites.push_back({w.port, w.value});
    }
    const std::vector<std::pair<uint16_t, uint8_t>> expected = {
        {0x3C7, 12},               // lift last
        {0x3C7, 11}, {0x3C8, 12},  // 11 -> 12
        {0x3C7, 10}, {0x3C8, 11},  // 10 -> 11
        {0x3C8, 10},               // drop into first
    };
    EXPECT_EQ(indexWrites, expected);
    EXPECT_EQ(dataWrites, 9u);
}

TEST_F(Cycling, OverlappingSlotsStepInIndexOrder) {
    allSlotsOff();
    fillDacWithIdentities();
    const Rgb o10 = dacEntry(10), o11 = dacEntry(11), o12 = dacEntry(12), o13 = dacEntry(13);
    setSlot(0, 10, 12, 0, 0);
    setSlot(1, 11, 13, 0, 0);
    cyclePalettes(player);
    // Slot 1 moves the triples where slot 0's step left them.
    EXPECT_EQ(dacEntry(10), o12);
    EXPECT_EQ(dacEntry(11), o13);
    EXPECT_EQ(dacEntry(12), o10);
    EXPECT_EQ(dacEntry(13), o11);
}

TEST_F(Cycling, SlotSwitchedOffKeepsItsCount) {
    allSlotsOff();
    fillDacWithIdentities();
    setSlot(0, 10, 11, 5, 0);
    for (int i = 0; i < 3; ++i) cyclePalettes(player);
    layout::kCycleDirection.set(image, 0, 2);
    const auto before = pc.dac;
    for (int i = 0; i < 10; ++i) cyclePalettes(player);
    EXPECT_EQ(pc.dac, before);
    EXPECT_EQ(layout::kCycleCounter.get(image, 0), 3);
    layout::kCycleDirection.set(image, 0, 0);
    cyclePalettes(player);
    EXPECT_EQ(pc.dac, before);  // count 4 of 5
    cyclePalettes(player);
    EXPECT_NE(pc.dac, before);  // count 5: steps
    EXPECT_EQ(layout::kCycleCounter.get(image, 0), 0);
}

TEST_F(Cycling, EveryPassWaitsForTheRetraceEvenWithAllSlotsOff) {
    allSlotsOff();
    fillDacWithIdentities();
    const auto before = pc.dac;
    pc.portWrites.clear();
    for (int i = 0; i < 4; ++i) {
        cyclePalettes(player);
        pc.inRetrace = false;  // let the next pass meet a new retrace
    }
    EXPECT_EQ(pc.retraces, 4u);
    EXPECT_EQ(pc.dac, before);
    EXPECT_TRUE(pc.portWrites.empty());
}

TEST_F(Cycling, ImageSlotZeroStepsOnEverySecondPass) {
    fillDacWithIdentities();
    const Rgb o245 = dacEntry(245), o251 = dacEntry(251), o252 = dacEntry(252);
    cyclePalettes(player);
    EXPECT_EQ(dacEntry(245), o245);
    cyclePalettes(player);
    EXPECT_EQ(dacEntry(245), o252);
    EXPECT_EQ(dacEntry(252), o251);
}

}  // namespace
}  // namespace intro
