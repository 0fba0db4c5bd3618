#include <gtest/gtest.h>

#include <vector>

#include "image/default_image.h"
#include "machine/player.h"
#include "machine/timer_services.h"
#include "pc_model_fixture.h"

namespace pc_test {
namespace {

using pc::tickTimeNs;

TEST_F(PcModelTest, TicksAdvanceTheCountOnTime) {
    pc.advanceTo(tickTimeNs(1) - 1);
    EXPECT_EQ(pc.tickCount(), 0u);
    pc.advanceTo(tickTimeNs(1));
    EXPECT_EQ(pc.tickCount(), 1u);
    pc.advanceTo(tickTimeNs(18));
    EXPECT_EQ(pc.tickCount(), 18u);
    EXPECT_EQ(pc.readBiosDataWord(0x6C), 18);
}

TEST_F(PcModelTest, TicksMaskedByCliAreDeliveredAtSti) {
    pc.cli();
    pc.advanceTo(tickTimeNs(1) + 1000);
    pc.in8(0x61);
    EXPECT_EQ(pc.tickCount(), 0u);
    pc.sti();
    EXPECT_EQ(pc.tickCount(), 1u);
    // A long masked stretch loses none of them.
    pc.cli();
    pc.advanceTo(tickTimeNs(3) + 1000);
    pc.sti();
    EXPECT_EQ(pc.tickCount(), 3u);
}

TEST_F(PcModelTest, TheTickCountRollsOverAtMidnight) {
    pc.setTickCount(0x1800AF);
    EXPECT_EQ(pc.readByte({0x0040, 0x0070}), 0);
    pc.advanceTo(tickTimeNs(1));
    EXPECT_EQ(pc.tickCount(), 0u);
    EXPECT_EQ(pc.readByte({0x0040, 0x0070}), 1);
    EXPECT_EQ(pc.readBiosDataWord(0x6E), 0);
    pc.advanceTo(tickTimeNs(2));
    EXPECT_EQ(pc.tickCount(), 1u);
}

// A handler that records each run, and can run long enough for the next tick
// to fall due while it is still under way.
struct TickHandler {
    explicit TickHandler(pc::PcModel* m) : model(m) {}
    pc::PcModel* model;
    int depth = 0, maxDepth = 0, runs = 0;
    bool slow = false;
    std::vector<uint32_t> countsSeen;
    std::vector<uint64_t> startTimes;
    static void run(void* self) { static_cast<TickHandler*>(self)->onTick(); }
    void onTick() {
        ++runs;
        maxDepth = std::max(maxDepth, ++depth);
        countsSeen.push_back(model->tickCount());
        startTimes.push_back(model->now());
        model->out8(0x43, 0xB6);  // its own bus traffic costs time too
        if (slow) {
            slow = false;  // only the first run; one slower than a tick every time would never
                           // catch up
            static const uint8_t block[0xFFFF] = {};
            for (int i = 0; i < 4; ++i)
                model->writeBlock({0xA000, 0}, block, sizeof block);  // 16.4 ms each
        }
        --depth;
    }
};

TEST_F(PcModelTest, Int1ChCallsTheInstalledHostHandlerUntilTheOldVectorReturns) {
    TickHandler handler(&pc);
    const pc::FarPtr old = pc.dosGetVector(0x1C);
    EXPECT_EQ(old, (pc::FarPtr{0xF000, 0xFF53}));
    pc.advanceTo(tickTimeNs(1));  // the BIOS's IRET: the count goes on, nothing runs
    const pc::FarPtr vector = pc.handlerVector(&TickHandler::run, &handler);
    EXPECT_EQ(pc.handlerVector(&TickHandler::run, &handler), vector);
    pc.dosSetVector(0x1C, vector);
    EXPECT_EQ(pc.dosGetVector(0x1C), vector);
    pc.advanceTo(tickTimeNs(4));
    EXPECT_EQ(handler.runs, 3);
    EXPECT_EQ(handler.countsSeen, (std::vector<uint32_t>{2, 3, 4}));  // after the count advanced
    EXPECT_EQ(handler.startTimes[0], tickTimeNs(2));
    EXPECT_EQ(pc.now(), tickTimeNs(4) + 50);
    pc.dosSetVector(0x1C, old);
    pc.advanceTo(tickTimeNs(6));
    EXPECT_EQ(handler.runs, 3);
    EXPECT_EQ(pc.tickCount(), 6u);
}

TEST_F(PcModelTest, ATickDueDuringTheHandlerRunsAfterItReturns) {
    TickHandler handler(&pc);
    handler.slow = true;  // 65.5 ms, longer than a tick
    pc.dosSetVector(0x1C, pc.handlerVector(&TickHandler::run, &handler));
    pc.advanceTo(tickTimeNs(1));
    EXPECT_EQ(handler.maxDepth, 1);
    ASSERT_EQ(handler.runs, 2);  // tick 2 fell due inside run 1 and ran once it returned
    EXPECT_EQ(handler.startTimes[1], handler.startTimes[0] + 50 + 4 * 0x8000 * 500);
    EXPECT_EQ(handler.countsSeen[1], 2u);
    EXPECT_TRUE(pc.interruptsEnabled());
}

struct Delay : PcModelTest {
    intro::IntroImage image = intro::makeDefaultImage();
    intro::Player player{image, pc};
};

TEST_F(Delay, TenCentisecondsEndAtTheSecondTickChange) {
    TickHandler handler(&pc);
    pc.dosSetVector(0x1C, pc.handlerVector(&TickHandler::run, &handler));
    pc.advanceTo(1'000'000);
    intro::delayCentis(player, 10);
    EXPECT_EQ(pc.tickCount(), 2u);
    EXPECT_GE(pc.now(), tickTimeNs(2));
    EXPECT_LT(pc.now(), tickTimeNs(2) + 1000);
    EXPECT_EQ(handler.runs, 2);  // the music goes on during a delay
    EXPECT_TRUE(pc.interruptsEnabled());
}

TEST_F(Delay, ZeroCentisecondsEndAtTheNextTickAndMidnightCountsAsAChange) {
    pc.setTickCount(0x1800AE);
    pc.advanceTo(tickTimeNs(1) - 10);
    intro::delayCentis(player, 0);
    EXPECT_LT(pc.now(), tickTimeNs(1) + 1000);
    intro::delayCentis(player, 10);
    EXPECT_EQ(pc.tickCount(), 1u);  // 1800AFh, then 0 at midnight, then 1
    EXPECT_LT(pc.now(), tickTimeNs(3) + 1000);
}

TEST_F(PcModelTest, ReadingTheCountUnchangedMovesTimeButAChangeIsReturnedAtOnce) {
    EXPECT_EQ(pc.readBiosDataWord(0x6C), 0);  // a first read never waits
    EXPECT_EQ(pc.now(), 0u);
    EXPECT_EQ(pc.readBiosDataWord(0x6C), 1);  // the same again would be 0: go to the tick
    EXPECT_EQ(pc.now(), tickTimeNs(1));
    pc.advanceTo(tickTimeNs(2));
    EXPECT_EQ(pc.readBiosDataWord(0x6C), 2);  // changed since: no wait
    EXPECT_EQ(pc.now(), tickTimeNs(2));
    EXPECT_EQ(pc.readBiosDataWord(0x70), 0);  // other words never wait
    EXPECT_EQ(pc.readBiosDataWord(0x70), 0);
    EXPECT_EQ(pc.now(), tickTimeNs(2));
}

}  // namespace
}  // namespace pc_test
