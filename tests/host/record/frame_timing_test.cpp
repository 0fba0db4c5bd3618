#include "host/record/frame_timing.h"

#include <gtest/gtest.h>

#include "pc/pc_model.h"

namespace {

namespace rec = host::record;

// At the display's rate every refresh is one frame, for an hour of them:
// the nanosecond rounding of refresh times never moves a picture to the
// neighbouring frame.
TEST(FrameTimingTest, AtTheDisplaysRateEveryRefreshIsOneFrame) {
    rec::ConstantRateTiming timing(rec::kDisplayRate);
    const uint64_t hour = 70 * 3600 + 400;
    EXPECT_EQ(timing.picture(pc::pictureCompleteNs(0x13, 0)).count(), 0u);
    for (uint64_t k = 1; k < hour; ++k) {
        const auto frames = timing.picture(pc::pictureCompleteNs(0x13, k));
        ASSERT_EQ(frames.first, k - 1);
        ASSERT_EQ(frames.count(), 1u) << "refresh " << k;
    }
    // The end, just after the last picture began, gives it its frame.
    EXPECT_EQ(timing.finish(pc::pictureCompleteNs(0x13, hour - 1) + 1000000).count(), 1u);
}

// At 60 frames a second each frame shows the picture the display shows at
// its instant: the last one begun by then.
TEST(FrameTimingTest, ResampledFramesShowThePictureOfTheirInstant) {
    rec::ConstantRateTiming timing({60, 1});
    std::vector<uint64_t> shownBy;  // the refresh each frame shows
    const uint64_t t0 = pc::pictureCompleteNs(0x13, 0);
    for (uint64_t k = 0; k < 700; ++k) {
        const auto frames = timing.picture(pc::pictureCompleteNs(0x13, k));
        for (uint64_t f = frames.first; f < frames.end; ++f) shownBy.push_back(k - 1);
    }
    ASSERT_GE(shownBy.size(), 590u);
    for (uint64_t f = 0; f < shownBy.size(); ++f) {
        const uint64_t instant = t0 + f * 1'000'000'000 / 60;
        const uint64_t k = shownBy[f];
        EXPECT_LE(pc::pictureCompleteNs(0x13, k), instant + 1000) << "frame " << f;
        EXPECT_GT(pc::pictureCompleteNs(0x13, k + 1), instant + 1000) << "frame " << f;
    }
}

// GIF: a frame at least every 2/100 s; a picture replaced before its frame's
// instant is dropped; the instants come from the absolute times.
TEST(FrameTimingTest, HeldFramesKeepTheirMinimumAndTheirAbsoluteTimes) {
    rec::HeldTiming timing({100, 1}, 2);
    std::vector<uint64_t> instants;
    for (uint64_t k = 0; k < 7000; ++k) {
        const uint64_t t = pc::pictureCompleteNs(0x13, k);
        if (auto at = timing.heldShownBefore(t)) {
            instants.push_back(*at);
            timing.shown(*at);
        }
        timing.hold(t);
    }
    ASSERT_GT(instants.size(), 4000u);
    for (size_t i = 1; i < instants.size(); ++i) ASSERT_EQ(instants[i] - instants[i - 1], 2u);
    // 7,000 refreshes last 99.877 s: the length is exact to the hundredth.
    EXPECT_EQ(timing.lengthAt(pc::pictureCompleteNs(0x13, 7000)), 9988u);
}

}  // namespace
