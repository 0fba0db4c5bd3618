#include <gtest/gtest.h>

#include "pc/timeline.h"
#include "pc_model_fixture.h"

namespace pc_test {
namespace {

using pc::refreshStartNs;
using pc::scanoutStartNs;
using pc::tickTimeNs;

TEST(Timeline, EventTimesAreExact) {
    struct Case {
        uint64_t (*at)(uint64_t);
        uint64_t index, ns;
    };
    const Case cases[] = {
        {refreshStartNs, 0, 0},
        {refreshStartNs, 1, 14'268'123},
        {refreshStartNs, 2, 28'536'246},
        {refreshStartNs, 1007, 14'368'000'000},  // 1,007 refreshes are a whole number of ns
        {refreshStartNs, 70'086, 999'995'678'252},
        {refreshStartNs, 1'000'000, 14'268'123'138'033},
        {tickTimeNs, 1, 54'925'493},
        {tickTimeNs, 2, 109'850'986},
        {tickTimeNs, 18, 988'658'877},
        {tickTimeNs, 1'193'180, 65'536'000'000'000},  // an hour's worth, exact
    };
    for (const Case& c : cases) EXPECT_EQ(c.at(c.index), c.ns) << "index " << c.index;
}

TEST(Timeline, SteppingNeverDrifts) {
    pc::ExactSteps refresh = pc::refreshSteps();
    pc::ExactSteps tick = pc::tickSteps();
    for (uint64_t k = 1; k <= 3'000'000; ++k) {
        refresh.step();
        tick.step();
        if (k % 99'991 == 0 || k == 3'000'000) {
            ASSERT_EQ(refresh.time(), refreshStartNs(k)) << k;
            ASSERT_EQ(tick.time(), tickTimeNs(k)) << k;
        }
    }
}

// The retrace flag is set for the first two of 449 lines. Read outside it,
// the status moves time to the next refresh start instead of spinning.
TEST(Timeline, InputStatusShowsTheRetraceAndMovesTimeToTheNext) {
    struct Case {
        uint64_t readAt, timeAfter;
    };
    const uint64_t refresh1 = refreshStartNs(1), refresh2 = refreshStartNs(2);
    const Case cases[] = {
        {0, 50},                             // refresh 0 opens in retrace
        {63'554, 63'604},                    // its last nanosecond of retrace
        {63'555, refresh1 + 50},             // the first after it
        {7'000'000, refresh1 + 50},          // mid-frame
        {refresh1 + 63'554, refresh1 + 63'604},
        {refresh1 + 63'555, refresh2 + 50},  // refresh 1's retrace ends at 14,331,678 ns
        {refresh2 - 1, refresh2 + 50},
    };
    for (const Case& c : cases) {
        pc::PcModel model;
        model.advanceTo(c.readAt);
        EXPECT_EQ(model.in8(0x3DA) & 0x08, 0x08) << "read at " << c.readAt;
        EXPECT_EQ(model.now(), c.timeAfter) << "read at " << c.readAt;
    }
}

TEST_F(PcModelTest, RefreshesAreReportedInOrderAndAdvancesTileTheTimeline) {
    pc.advanceTo(refreshStartNs(3) + 10);
    pc.out8(0x80, 0);
    pc.advanceTo(tickTimeNs(1) + 5);
    ASSERT_GE(recorder.refreshes.size(), 4u);
    for (size_t k = 0; k < recorder.refreshes.size(); ++k) {
        // Each picture begins after the two retrace lines (1,600 clocks).
        EXPECT_EQ(recorder.refreshes[k].first, scanoutStartNs(k));
        EXPECT_EQ(scanoutStartNs(k), (k * 359'200 + 1'600) * 40'000 / 1'007);
        EXPECT_EQ(recorder.refreshes[k].second, k);
    }
    EXPECT_EQ(pc.refreshIndex(), recorder.refreshes.back().second);
    uint64_t until = 0;
    for (auto [from, to] : recorder.advances) {
        EXPECT_EQ(from, until);
        EXPECT_LT(from, to);
        until = to;
    }
    EXPECT_EQ(until, tickTimeNs(1));  // the last event handled
}

}  // namespace
}  // namespace pc_test
