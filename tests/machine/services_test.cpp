/*
 * Calls the palette, display, timing and speaker services on a fake PC, and the font transfer and
 * mode set on the real adapter model. Each fixture binds a default image and one machine to a
 * Player; a test acts through that Player, then reads the result straight from the machine's
 * registers or memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "image/default_image.h"
#include "image/layout.h"
#include "machine/timer_services.h"
#include "machine/vga_services.h"
#include "pc/pc_model.h"
#include "support/fake_pc.h"

namespace intro {
namespace {

struct Services : ::testing::Test {
    IntroImage image = makeDefaultImage();
    testing_pc::FakePc pc;
    // Built from the two members above, so it has to stay declared after them.
    Player player{image, pc};
};

TEST_F(Services, SetPaletteWrapsPastEntry255) {
    uint8_t rgb[30];
    for (int i = 0; i < 30; ++i) rgb[i] = static_cast<uint8_t>(i + 1);
    // Entries 250 to 255 take bytes 1 to 18; the other four wrap to entries 0 to 3 with bytes 19
    // to 30.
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
    // The fake is still inside the retrace the first call met, so the count stays at 1.
    waitRetrace(player);
    EXPECT_EQ(pc.retraces, 1u);
}

TEST(DelayTicks, FollowsTheCentisecondTable) {
    // At about 18.2 ticks a second, 100 hundredths make 18.2 ticks and give 19. Zero still waits
    // one tick.
    const std::pair<uint16_t, uint16_t> cases[] = {
        {0, 1}, {1, 1}, {5, 2}, {10, 2}, {50, 10}, {100, 19}, {65527, 11927}, {65535, 11927}};
    for (auto [n, t] : cases) EXPECT_EQ(delayTicksFor(n), t) << "n=" << n;
}

TEST_F(Services, DelayCountsTickChanges) {
    delayCentis(player, 10);
    EXPECT_EQ(pc.tickCount, 2u);
}

TEST_F(Services, SpeakerOffKeepsOtherBits) {
    // Bit 2 starts set next to the two speaker bits, so clearing too much would show.
    pc.port61 = 0xF7;
    speakerOff(player);
    EXPECT_EQ(pc.port61, 0xF4);
    speakerOn(player);
    EXPECT_EQ(pc.port61, 0xF7);
}

TEST_F(Services, SpeakerToneDivisors) {
    // The divisor drops its fraction: 1193180 / 440 is 2711.8, giving 2711.
    speakerTone(player, 19);
    EXPECT_EQ(pc.pitDivisor, 62798);
    speakerTone(player, 440);
    EXPECT_EQ(pc.pitDivisor, 2711);
}

}  // namespace
}  // namespace intro

namespace intro {
namespace {

// The character generator and the mode set on the real adapter model.
struct AdapterServices : ::testing::Test {
    std::unique_ptr<IntroImage> image = std::make_unique<IntroImage>(makeDefaultImage());
    pc::PcModel model;
    Player player{*image, model};
};

TEST_F(AdapterServices, CharGenRoundTripKeepsTheFontAndTextAddressing) {
    // This character must survive the font transfers below.
    model.writeByte({0xB800, 0}, 'A');
    std::vector<uint8_t> font(kCharGenSize), again(kCharGenSize);
    readCharGen(player, font.data());
    // Glyph 'A' of the standard font is not blank; glyph 0 is.
    EXPECT_TRUE(std::any_of(font.begin() + 32 * 'A', font.begin() + 32 * 'A' + 16,
                            [](uint8_t b) { return b != 0; }));
    EXPECT_TRUE(std::all_of(font.begin(), font.begin() + 32, [](uint8_t b) { return b == 0; }));
    writeCharGen(player, font.data());
    readCharGen(player, again.data());
    EXPECT_EQ(again, font);
    // Compares the plane itself, since a read and a write sharing one wrong address would still
    // agree.
    const std::vector<uint8_t> plane2(model.vga().plane(2), model.vga().plane(2) + kCharGenSize);
    EXPECT_EQ(plane2, font);
    // Colour text addressing again: B800 reaches characters and attributes.
    EXPECT_EQ(model.readByte({0xB800, 0}), 'A');
    model.writeByte({0xB800, 1}, 0x1E);
    EXPECT_EQ(model.vga().textCharacter(0, 0), 'A');
    EXPECT_EQ(model.vga().textAttribute(0, 0), 0x1E);
}

TEST_F(AdapterServices, TextModeSetTurnsTheDisplayBackOn) {
    displayOff(player);
    EXPECT_TRUE(model.vga().screenOff());
    setVideoMode(player, kMode03h);
    EXPECT_FALSE(model.vga().screenOff());
}

}  // namespace
}  // namespace intro
