#include "pc/timeline.h"

#include <gtest/gtest.h>

#include "pc_model_fixture.h"

namespace pc_test {
namespace {

using pc::pictureCompleteNs;
using pc::refreshStartNs;
using pc::scanLineStartNs;
using pc::tickTimeNs;

constexpr uint8_t kText = 0x03, kGraphics = 0x13;

TEST(Timeline, EventTimesAreExact) {
    struct Case {
        uint64_t at, ns;
    };
    const Case cases[] = {
        // Mode 13h: 800 x 449 clocks of 25.175 MHz.
        {refreshStartNs(kGraphics, 0), 0},
        {refreshStartNs(kGraphics, 1), 14'268'123},
        {refreshStartNs(kGraphics, 2), 28'536'246},
        {refreshStartNs(kGraphics, 1007),
         14'368'000'000},  // 1,007 refreshes are a whole number of ns
        {refreshStartNs(kGraphics, 70'086), 999'995'678'252},
        {refreshStartNs(kGraphics, 1'000'000), 14'268'123'138'033},
        {scanLineStartNs(kGraphics, 0, 2), 63'555},      // the end of the retrace
        {scanLineStartNs(kGraphics, 0, 37), 1'175'769},  // the first visible line
        {pictureCompleteNs(kGraphics, 0), 13'886'792},   // 437 x 800 clocks
        {pictureCompleteNs(kGraphics, 1), 14'268'123 + 13'886'792},
        // Mode 03h: 900 x 449 dots of 28.322 MHz, 70.087 Hz.
        {refreshStartNs(kText, 1), 14'268'060},
        {refreshStartNs(kText, 14'161),
         202'050'000'000},  // 14,161 refreshes are a whole number of ns
        {refreshStartNs(kText, 1'000'000), 14'268'060'165'242},
        {scanLineStartNs(kText, 0, 2), 63'554},
        {pictureCompleteNs(kText, 0), 13'886'731},
        // The BIOS tick.
        {tickTimeNs(1), 54'925'493},
        {tickTimeNs(2), 109'850'986},
        {tickTimeNs(18), 988'658'877},
        {tickTimeNs(1'193'180), 65'536'000'000'000},  // an hour's worth, exact
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].at, cases[i].ns) << "case " << i;
}

TEST(Timeline, SteppingNeverDrifts) {
    for (const uint8_t mode : {kText, kGraphics}) {
        pc::Beam beam(pc::scanLineLength(mode));
        pc::ExactSteps tick = pc::tickSteps();
        for (uint64_t k = 0; k <= 3'000'000; ++k) {
            beam.startNextRefresh();
            tick.step();
            if (k % 99'991 == 0 || k == 3'000'000) {
                ASSERT_EQ(beam.lineStartNs(0), refreshStartNs(mode, k)) << k;
                ASSERT_EQ(beam.lineStartNs(437), pictureCompleteNs(mode, k)) << k;
                ASSERT_EQ(tick.time(), tickTimeNs(k + 1)) << k;
            }
        }
    }
}

// A mode set switches the dot clock: the lines after the one under way take
// the new length, exactly.
TEST(Timeline, AModeSetChangesTheLineLengthFromTheNextLine) {
    pc::Beam beam(pc::scanLineLength(kText));
    beam.startNextRefresh();
    const uint64_t line10 = beam.lineStartNs(10);
    EXPECT_EQ(line10, scanLineStartNs(kText, 0, 10));
    beam.changeLineLength(pc::scanLineLength(kGraphics), 10);
    EXPECT_EQ(beam.lineStartNs(10), line10);
    EXPECT_EQ(beam.lineStartNs(5), scanLineStartNs(kText, 0, 5));
    // 439 lines of 800 clocks after 10 of 900 dots, as fractions of a ns.
    const uint64_t exact = 10ull * 900 * 500'000 * 1007 + 439ull * 800 * 40'000 * 14'161;
    EXPECT_EQ(beam.nextRefreshNs(), exact / pc::kBeamDenominator);
    // The line under way at a time: the last to have started.
    for (const uint64_t ns :
         {uint64_t{0}, line10 - 1, line10, beam.lineStartNs(200) + 5, beam.nextRefreshNs() - 1}) {
        const unsigned line = beam.lineAt(ns);
        EXPECT_LE(beam.lineStartNs(line), ns);
        EXPECT_GT(beam.lineStartNs(line + 1), ns);
    }
    beam.startNextRefresh();
    EXPECT_EQ(beam.lineStartNs(1), (exact + 800ull * 40'000 * 14'161) / pc::kBeamDenominator);
}

// The retrace flag is set for the first two of 449 lines. Read outside it,
// the status moves time to the next refresh start instead of spinning. The
// model starts in text mode.
TEST(Timeline, InputStatusShowsTheRetraceAndMovesTimeToTheNext) {
    struct Case {
        uint64_t readAt, timeAfter;
    };
    const uint64_t refresh1 = refreshStartNs(kText, 1), refresh2 = refreshStartNs(kText, 2);
    const Case cases[] = {
        {0, 50},                     // refresh 0 opens in retrace
        {63'553, 63'603},            // its last nanosecond of retrace
        {63'554, refresh1 + 50},     // the first after it
        {7'000'000, refresh1 + 50},  // mid-frame
        {refresh1 + 63'553, refresh1 + 63'603},
        {refresh1 + 63'554, refresh2 + 50},  // refresh 1's retrace ends at 14,331,614 ns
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
    pc.advanceTo(refreshStartNs(kText, 3) + 10);
    pc.out8(0x80, 0);
    pc.advanceTo(tickTimeNs(1) + 5);
    // Each picture is complete at the end of its last visible line; refresh
    // 3's comes after the tick.
    ASSERT_EQ(recorder.refreshes.size(), 3u);
    for (size_t k = 0; k < recorder.refreshes.size(); ++k) {
        EXPECT_EQ(recorder.refreshes[k].first, pictureCompleteNs(kText, k));
        EXPECT_EQ(recorder.refreshes[k].second, k);
    }
    EXPECT_EQ(pc.refreshIndex(), 3u);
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
