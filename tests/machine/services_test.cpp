#include <gtest/gtest.h>

#include "image/default_image.h"
#include "image/layout.h"
#include "machine/timer_services.h"
#include "machine/vga_services.h"
#include "support/fake_pc.h"

namespace intro {
namespace {

struct Services : ::testing::Test {
    IntroImage image = makeDefaultImage();
    testing_pc::FakePc pc;
    Player player{image, pc};
};

TEST_F(Services, SetPaletteWrapsPastEntry255) {
    uint8_t rgb[30];
    for (int i = 0; i < 30; ++i) rgb[i] = static_cast<uint8_t>(i + 1);
    setPalette(player, 250, 10, rgb);
    EXPECT_EQ(pc.dac[250 * 3], 1);
    EXPECT_EQ(pc.dac[255 * 3 + 2], 18);
    EXPECT_EQ(pc.dac[0], 19);
    EXPECT_EQ(pc.dac[3 * 3 + 2], 30);
    EXPECT_EQ(pc.dac[4 * 3], 0);
}

TEST_F(Services, DisplayOffOnTouchesOnlyBit5) {
    pc.sequencer[1] = 0x01;
    displayOff(player);
    EXPECT_EQ(pc.sequencer[1], 0x21);
    displayOn(player);
    EXPECT_EQ(pc.sequencer[1], 0x01);
    EXPECT_EQ(pc.sequencerIndex, 1);
}

TEST_F(Services, WaitRetraceDuringRetraceReturnsAtOnce) {
    waitRetrace(player);
    waitRetrace(player);
    EXPECT_EQ(pc.retraces, 1u);
}

TEST(DelayTicks, FollowsTheCentisecondTable) {
    const std::pair<uint16_t, uint16_t> cases[] = {{0, 1},  {1, 1},     {5, 2},        {10, 2},
                                                   {50, 10}, {100, 19}, {65527, 11927}, {65535, 11927}};
    for (auto [n, t] : cases) EXPECT_EQ(delayTicksFor(n), t) << "n=" << n;
}

TEST_F(Services, DelayCountsTickChanges) {
    delayCentis(player, 10);
    EXPECT_EQ(pc.tickCount, 2u);
}

TEST_F(Services, SpeakerOffKeepsOtherBits) {
    pc.port61 = 0xF7;
    speakerOff(player);
    EXPECT_EQ(pc.port61, 0xF4);
    speakerOn(player);
    EXPECT_EQ(pc.port61, 0xF7);
}

TEST_F(Services, SpeakerToneDivisors) {
    speakerTone(player, 19);
    EXPECT_EQ(pc.pitDivisor, 62798);
    speakerTone(player, 440);
    EXPECT_EQ(pc.pitDivisor, 2711);
}

}  // namespace
}  // namespace intro
