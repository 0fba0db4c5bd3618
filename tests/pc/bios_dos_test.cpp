#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "image/default_image.h"
#include "machine/player.h"
#include "machine/timer_services.h"
#include "machine/vga_services.h"
#include "pc/rom_fonts.h"
#include "pc_model_fixture.h"

namespace pc_test {
namespace {

TEST_F(PcModelTest, TheKeyboardBufferKeepsFifteenKeystrokesInOrderAndDropsTheRest) {
    for (uint16_t i = 0; i < 17; ++i) pc.scheduleKey(1000 + i, static_cast<uint16_t>(0x1E61 + i));
    pc.advanceTo(2000);
    EXPECT_EQ(pc.keysWaiting(), 15);
    std::vector<uint16_t> taken;
    while (pc.biosKeyAvailable()) taken.push_back(pc.biosReadKey());
    ASSERT_EQ(taken.size(), 15u);
    for (uint16_t i = 0; i < 15; ++i) EXPECT_EQ(taken[i], 0x1E61 + i);
    EXPECT_EQ(recorder.keysTaken, taken);
    // The ring goes round: the pointers in the BIOS data area have moved on.
    pc.scheduleKey(3000, 0x1C0D);
    pc.advanceTo(3000);
    EXPECT_EQ(pc.readBiosDataWord(0x1A), 0x1E + 2 * 15);
    EXPECT_EQ(pc.biosReadKey(), 0x1C0D);
    EXPECT_EQ(pc.keysWaiting(), 0);
}

TEST_F(PcModelTest, ScheduledKeysArriveAtTheirTimesAndReadKeyWaitsForThem) {
    pc.scheduleKey(pc::tickTimeNs(3), 0x011B);
    pc.scheduleKey(5'000'000);  // scheduled out of order
    EXPECT_FALSE(pc.biosKeyAvailable());
    pc.advanceTo(4'999'999);
    EXPECT_FALSE(pc.biosKeyAvailable());  // the status call does not move time
    EXPECT_EQ(pc.now(), 4'999'999u);
    EXPECT_EQ(pc.biosReadKey(), pc::kSpaceKey);
    EXPECT_EQ(pc.now(), 5'000'000u);
    pc.cli();
    EXPECT_EQ(pc.biosReadKey(), 0x011B);  // the wait runs with interrupts on, as in the BIOS
    EXPECT_EQ(pc.now(), pc::tickTimeNs(3));
    EXPECT_EQ(pc.tickCount(), 3u);
    EXPECT_FALSE(pc.interruptsEnabled());
}

TEST_F(PcModelTest, ReadKeyWithNothingToComeStopsTheRunInsteadOfHanging) {
    EXPECT_THROW(pc.biosReadKey(), pc::RunStopped);
    pc::PcModel stopping;
    stopping.stopAt(2'000'000'000);
    EXPECT_THROW(stopping.biosReadKey(), pc::RunStopped);
    EXPECT_EQ(stopping.now(), 2'000'000'000u);  // the music played on until the stop
    EXPECT_EQ(stopping.tickCount(), 36u);
}

TEST_F(PcModelTest, EveryCallAtOrAfterTheStopTimeThrows) {
    pc.stopAt(pc::refreshStartNs(0x03, 2) + 10);
    pc.out8(0x3C8, 0);
    pc.advanceTo(pc::refreshStartNs(0x03, 1) + 100'000);
    EXPECT_THROW(pc.in8(0x3DA), pc::RunStopped);  // its wait and its bus cost reach the stop
    EXPECT_EQ(pc.now(), pc::refreshStartNs(0x03, 2) + 50);
    EXPECT_EQ(pc.refreshIndex(), 2u);                 // the refresh before it still came,
    EXPECT_EQ(recorder.refreshes.back().second, 1u);  // but its picture would be complete after it
    EXPECT_THROW(pc.biosKeyAvailable(), pc::RunStopped);
    EXPECT_THROW(pc.out8(0x61, 0), pc::RunStopped);
    EXPECT_EQ(pc.port61(), 0x30);
}

// With a run control the model hands over at the stop instead of throwing,
// and the run goes on from there when it returns.
class CountingControl : public pc::RunControl {
public:
    explicit CountingControl(pc::PcModel& model) : model_(model) {}
    void stopped() override {
        stops.push_back(model_.now());
        if (keyOnStop) model_.scheduleKey(model_.now(), *keyOnStop);
    }
    struct Ended {
        uint8_t code;
    };
    [[noreturn]] void processEnded(uint8_t code) override { throw Ended{code}; }

    std::vector<uint64_t> stops;
    std::optional<uint16_t> keyOnStop;

private:
    pc::PcModel& model_;
};

TEST_F(PcModelTest, ARunControlIsHandedTheStopsTheWaitsThatCannotEndAndTheEnd) {
    CountingControl control(pc);
    pc.setRunControl(&control);
    pc.stopAt(pc::refreshStartNs(0x03, 2) + 10);
    pc.advanceTo(pc::refreshStartNs(0x03, 1) + 100'000);
    pc.in8(0x3DA);  // its wait and its bus cost reach the stop
    ASSERT_EQ(control.stops.size(), 1u);
    EXPECT_EQ(control.stops[0], pc::refreshStartNs(0x03, 2) + 50);
    EXPECT_EQ(pc.refreshIndex(), 2u);
    pc.out8(0x61, 0);  // the stop is cleared: calls after it go on
    EXPECT_EQ(control.stops.size(), 1u);

    // A wait for a key with none to come: the control is told, and the wait
    // takes what it scheduled.
    control.keyOnStop = 0x1E61;
    EXPECT_EQ(pc.biosReadKey(), 0x1E61);
    EXPECT_EQ(control.stops.size(), 2u);
    EXPECT_EQ(recorder.keysTaken, std::vector<uint16_t>{0x1E61});

    try {
        pc.dosExit(3);
        FAIL() << "dosExit returned";
    } catch (const CountingControl::Ended& ended) {
        EXPECT_EQ(ended.code, 3);
    }
}

TEST_F(PcModelTest, DosCallsWriteStdoutKeepVectorsAndEndTheProcess) {
    pc.dosSetVector(0x60, {0x1234, 0x5678});
    EXPECT_EQ(pc.dosGetVector(0x60), (pc::FarPtr{0x1234, 0x5678}));
    EXPECT_EQ(pc.readByte({0, 0x60 * 4 + 2}), 0x34);  // the vector table holds it
    pc.dosWriteChar('\r');
    EXPECT_EQ(recorder.stdoutText, "\r");
    try {
        pc.dosExit(7);
        FAIL() << "dosExit returned";
    } catch (const pc::ProcessEnded& ended) {
        EXPECT_EQ(ended.returnCode, 7);
    }
}

TEST_F(PcModelTest, ModeSetsReachTheVgaTheBiosDataAreaAndTheObserver) {
    pc.advanceTo(1234);
    pc.biosSetVideoMode(0x13);
    EXPECT_EQ(pc.vga().mode(), 0x13);
    EXPECT_EQ(pc.readByte({0x40, 0x49}), 0x13);
    pc.biosSetVideoMode(0x03);
    EXPECT_EQ(pc.readByte({0x40, 0x49}), 0x03);
    EXPECT_EQ(pc.readBiosDataWord(0x50), 0);  // cursor at row 0, column 0
    EXPECT_EQ(pc.vga().cursorRow(), 0);
    EXPECT_EQ(recorder.modes,
              (std::vector<std::pair<uint64_t, uint8_t>>{{1234, 0x13}, {1234, 0x03}}));
}

TEST_F(PcModelTest, TheDosScreenIsLoadedWithItsCursor) {
    uint8_t screen[25][80];
    for (auto& row : screen)
        for (auto& c : row) c = ' ';
    screen[3][0] = 'C';
    pc.loadTextScreen(screen, 4, 2);
    EXPECT_EQ(pc.vga().textCharacter(3, 0), 'C');
    EXPECT_EQ(pc.vga().textAttribute(3, 0), 0x07);
    EXPECT_EQ(pc.vga().cursorRow(), 4);
    EXPECT_EQ(pc.readBiosDataWord(0x50), 0x0402);
}

TEST_F(PcModelTest, RomFontAddressesLeadToTheRomFonts) {
    struct Case {
        uint8_t selector;
        std::span<const uint8_t> font;
    };
    const Case cases[] = {{2, pc::romFont8x14()}, {3, pc::romFont8x8()}, {6, pc::romFont8x16()}};
    for (const Case& c : cases) {
        const pc::FarPtr at = pc.biosFontInfo(c.selector);
        EXPECT_EQ(at.segment, 0xC000) << int(c.selector);
        std::vector<uint8_t> bytes(c.font.size());
        pc.readBlock(at, bytes.data(), bytes.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), c.font.begin())) << int(c.selector);
        EXPECT_EQ(pc.readByte({at.segment, static_cast<uint16_t>(at.offset + 65 * 8 + 3)}),
                  c.font[65 * 8 + 3]);
    }
    // Characters 128 to 255 of the 8 x 8 font follow its first 128 directly.
    const pc::FarPtr low = pc.biosFontInfo(3), high = pc.biosFontInfo(4);
    EXPECT_EQ(high.offset, low.offset + 128 * 8);
    EXPECT_EQ(pc.biosFontInfo(0), high);  // INT 1Fh
    EXPECT_EQ(pc.now(), 0u);              // ROM reads are free
}

struct Speaker : PcModelTest {
    intro::IntroImage image = intro::makeDefaultImage();
    intro::Player player{image, pc};
};

TEST_F(Speaker, ToneAndGateChangesAreReportedOnce) {
    pc.out8(0x61, 0x3C);  // other bits as some other program left them
    pc.advanceTo(1'000'000);
    intro::speakerTone(player, 440);
    EXPECT_EQ(pc.speakerDivisor(), 2711);
    intro::speakerOn(player);
    intro::speakerTone(player, 440);  // the same divisor again: no change
    intro::speakerTone(player, 19);
    intro::speakerOff(player);
    EXPECT_EQ(pc.port61(), 0x3C);
    const uint64_t t = 1'000'000;
    const std::vector<SpeakerEvent> expected = {
        {t + 100, 0, 2711},  // after the control word and the low byte, at the high byte
        {t + 200, 3, 2711},  // speakerOn: read, then write
        {t + 500, 3, 62798},
        {t + 600, 0, 62798},
    };
    EXPECT_EQ(recorder.speaker, expected);
}

TEST_F(Speaker, ChannelTwoAccessModesAndTheLatch) {
    struct Case {
        uint8_t control;
        std::vector<uint8_t> data;
        uint16_t divisor;
    };
    const Case cases[] = {
        {0xB6, {0x97, 0x0A}, 0x0A97},  // low then high
        {0x96, {0x40}, 0x0040},        // low byte only
        {0xA6, {0x12}, 0x1200},        // high byte only
        {0xB6, {0x00, 0x00}, 0},       // 0 stands for 65,536
        {0xB7, {0x00, 0x10}, 1000},    // BCD
        {0x36, {0x11, 0x22}, 0x2211},  // a channel 0 control word leaves channel 2 as it was
    };
    for (const Case& c : cases) {
        pc::PcModel model;
        model.out8(0x43, c.control);
        for (uint8_t b : c.data) model.out8(0x42, b);
        EXPECT_EQ(model.speakerDivisor(), c.divisor) << std::hex << int(c.control);
    }
    // A latched count reads back low byte, then high, below the divisor.
    pc.out8(0x43, 0xB6);
    pc.out8(0x42, 0xE8);
    pc.out8(0x42, 0x03);
    pc.out8(0x61, 0x03);
    pc.advanceTo(pc.now() + 100'000);
    pc.out8(0x43, 0x80);
    pc.advanceTo(pc.now() + 1'234);  // the latch holds while time goes on
    const uint16_t count = static_cast<uint16_t>(pc.in8(0x42) | (pc.in8(0x42) << 8));
    EXPECT_GT(count, 0);
    EXPECT_LE(count, 1000);
}

}  // namespace
}  // namespace pc_test
