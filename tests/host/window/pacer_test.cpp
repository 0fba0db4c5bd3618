#include "host/window/pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::window::Pacer;

// A wall clock that moves only when waited on (or when the test says the host
// was busy), and can wake early as if input had come.
class FakeClock : public host::window::WallClock {
public:
    uint64_t now = 5'000'000'000;
    int waits = 0;
    uint64_t earlyWakeNs = 0;  // wake this long after the call instead, if sooner
    uint64_t nowNs() override { return now; }
    void waitUntil(uint64_t deadline) override {
        ++waits;
        if (earlyWakeNs && now + earlyWakeNs < deadline) now += earlyWakeNs;
        else if (deadline > now) now = deadline;
    }
};

constexpr uint64_t kRefreshNs = 14'268'128;

TEST(PacerTest, FollowsTheEmulatedTimelineWithoutDrift) {
    FakeClock clock;
    Pacer pacer(clock);
    const uint64_t start = clock.now;
    for (uint64_t i = 0; i <= 70'000; ++i) {
        pacer.paceTo(1'000'000 + i * kRefreshNs);
        EXPECT_EQ(clock.now, start + i * kRefreshNs) << i;
        if (clock.now != start + i * kRefreshNs) break;
        clock.now += 3'000'000;  // the host's work on each frame
    }
    EXPECT_EQ(pacer.reanchors(), 0u);
}

TEST(PacerTest, SleepsRatherThanSpinsAndSurvivesEarlyWakeups) {
    FakeClock clock;
    Pacer pacer(clock);
    pacer.paceTo(0);
    clock.waits = 0;
    pacer.paceTo(kRefreshNs);
    EXPECT_EQ(clock.waits, 1);  // one sleep, not a loop of polls

    clock.earlyWakeNs = 4'000'000;  // input wakes the wait every 4 ms
    clock.waits = 0;
    pacer.paceTo(2 * kRefreshNs);
    EXPECT_EQ(clock.now, 5'000'000'000 + 2 * kRefreshNs);
    EXPECT_EQ(clock.waits, 4);

    // Already due: no wait at all.
    clock.earlyWakeNs = 0;
    clock.now += kRefreshNs;
    clock.waits = 0;
    pacer.paceTo(3 * kRefreshNs);
    EXPECT_EQ(clock.waits, 0);
}

TEST(PacerTest, FarBehindReanchorsWithoutCatchUpWhileSlightlyBehindCatchesUp) {
    FakeClock clock;
    Pacer pacer(clock);
    pacer.paceTo(0);
    const uint64_t start = clock.now;

    // 60 ms behind: within the allowance, no new anchor; the next events run
    // at once until the timeline is back on the clock.
    clock.now += kRefreshNs + 60'000'000;
    pacer.paceTo(kRefreshNs);
    EXPECT_EQ(pacer.reanchors(), 0u);
    EXPECT_EQ(pacer.wallDeadline(5 * kRefreshNs), start + 5 * kRefreshNs);

    // A stall of half a second: the present becomes the anchor...
    clock.now += 500'000'000;
    const uint64_t stalledAt = clock.now;
    pacer.paceTo(2 * kRefreshNs);
    EXPECT_EQ(pacer.reanchors(), 1u);
    EXPECT_EQ(clock.now, stalledAt);
    // ...and the refreshes after it come one period apart, not in a burst.
    for (uint64_t i = 3; i < 10; ++i) {
        pacer.paceTo(i * kRefreshNs);
        EXPECT_EQ(clock.now, stalledAt + (i - 2) * kRefreshNs);
    }
    EXPECT_EQ(pacer.reanchors(), 1u);
}

}  // namespace
