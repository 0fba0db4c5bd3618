#include "host/window/audio_feeder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <vector>

#include "pc/speaker_synth.h"

namespace {

using host::window::AudioFeeder;

// An audio device on its own crystal: it takes 512-sample periods at
// `rate` x 48 kHz of the feeder's clock, and plays silence when the queue
// is empty. Everything it played is kept.
class FakeDevice : public host::window::AudioSink {
public:
    explicit FakeDevice(double rate) : rate_(rate) {}
    size_t queuedSamples() override { return queue_.size(); }
    void queue(std::span<const int16_t> s) override { queue_.insert(queue_.end(), s.begin(), s.end()); }
    void clear() override { queue_.clear(); }

    // The device runs until wall time `ns`.
    void runUntil(uint64_t ns) {
        const double due = static_cast<double>(ns) * 48000.0 * rate_ / 1e9;
        while (static_cast<double>(taken_ + 512) <= due) {
            for (int i = 0; i < 512; ++i) {
                if (queue_.empty()) {
                    ++starved_;
                    played.push_back(0);
                } else {
                    played.push_back(queue_.front());
                    queue_.pop_front();
                }
            }
            taken_ += 512;
        }
    }
    uint64_t starved() const { return starved_; }
    std::vector<int16_t> played;

private:
    double rate_;
    std::deque<int16_t> queue_;
    uint64_t taken_ = 0;
    uint64_t starved_ = 0;
};

constexpr uint64_t kRefreshNs = 14'268'128;

// Renders a song of notes on the emulated clock and feeds it refresh by
// refresh, the host a little late at random; returns the latency seen (queue
// plus the device's period) at its worst, in samples.
struct FeedRun {
    size_t worstQueue = 0;
    size_t leastQueue = SIZE_MAX;
};

FeedRun play(AudioFeeder& feeder, FakeDevice& device, pc::SpeakerSynth& synth, uint64_t untilNs,
         uint64_t startNs = 0) {
    FeedRun run;
    std::vector<int16_t> samples;
    uint32_t jitter = 12345;
    for (uint64_t t = startNs; t < untilNs; t += kRefreshNs) {
        jitter = jitter * 1103515245u + 12345u;
        device.runUntil(t + (jitter >> 16) % 3'000'000);  // up to 3 ms late
        synth.renderUntil(t, samples);
        const size_t before = device.queuedSamples();
        feeder.feed(samples);
        samples.clear();
        if (t > startNs + 2'000'000'000) {
            run.worstQueue = std::max(run.worstQueue, device.queuedSamples());
            run.leastQueue = std::min(run.leastQueue, before);
        }
    }
    return run;
}

// A note every `spacingNs`: divisor 1,355 (880 Hz) held for half the spacing.
void scheduleNotes(pc::SpeakerSynth& synth, uint64_t untilNs, uint64_t spacingNs) {
    for (uint64_t t = 0; t < untilNs; t += spacingNs) {
        synth.change(t, 3, 1355);
        synth.change(t + spacingNs / 2, 0, 1355);
    }
}

TEST(AudioFeederTest, HoldsLatencyOverTenMinutesOfDriftWithoutSteps) {
    constexpr uint64_t kTenMinutes = 600'000'000'000;
    for (const double rate : {1.0, 1.0002, 0.999}) {
        FakeDevice device(rate);
        AudioFeeder feeder(device);
        pc::SpeakerSynth synth;
        scheduleNotes(synth, kTenMinutes, 250'000'000);
        play(feeder, device, synth, kTenMinutes / 2);
        const double netHalfway = static_cast<double>(feeder.repeated()) - static_cast<double>(feeder.dropped());
        const FeedRun run = play(feeder, device, synth, kTenMinutes, kTenMinutes / 2);
        SCOPED_TRACE(rate);
        // Never ran dry after the start, and under 60 ms from feed to sound
        // counting the device's own period.
        EXPECT_EQ(device.starved(), 0u);
        EXPECT_EQ(feeder.refills() + feeder.cutBacks(), 0u);
        EXPECT_GT(run.leastQueue, 0u);
        EXPECT_LT(run.worstQueue + 512, 60u * 48);
        // Once settled, the corrections match the drift (rate - 1 of the
        // samples), no more.
        const double drift = (rate - 1.0) * 48000.0 * 300.0;
        const double net = static_cast<double>(feeder.repeated()) - static_cast<double>(feeder.dropped());
        EXPECT_NEAR(net - netHalfway, drift, 100.0);
        // A correction never makes a step: the biggest jump between two
        // played samples is no bigger than the wave's own.
        int biggest = 0;
        for (size_t i = 1; i < device.played.size(); ++i)
            biggest = std::max(biggest, std::abs(device.played[i] - device.played[i - 1]));
        pc::SpeakerSynth reference;
        scheduleNotes(reference, 5'000'000'000, 250'000'000);
        std::vector<int16_t> wave;
        reference.renderUntil(5'000'000'000, wave);
        int own = 0;
        for (size_t i = 1; i < wave.size(); ++i) own = std::max(own, std::abs(wave[i] - wave[i - 1]));
        EXPECT_LE(biggest, own);
    }
}

// Where each note starts in what the device played: the first loud sample
// after a stretch of silence.
std::vector<size_t> onsets(const std::vector<int16_t>& played) {
    std::vector<size_t> out;
    size_t quiet = 0;
    for (size_t i = 0; i < played.size(); ++i) {
        if (std::abs(played[i]) > 2000) {
            if (quiet > 2000) out.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return out;
}

TEST(AudioFeederTest, NotesKeepTheirEmulatedSpacingWhateverTheFeedTiming) {
    // A device 100 ppm fast: once the queue has settled (the first seconds),
    // notes half a second apart come out half a second apart to well within
    // a millisecond (48 samples).
    FakeDevice device(1.0001);
    AudioFeeder feeder(device);
    pc::SpeakerSynth synth;
    scheduleNotes(synth, 60'000'000'000, 500'000'000);
    play(feeder, device, synth, 60'000'000'000);
    const std::vector<size_t> at = onsets(device.played);
    ASSERT_GT(at.size(), 100u);
    for (size_t i = 10; i < at.size(); ++i) EXPECT_NEAR(static_cast<double>(at[i] - at[i - 1]), 24000.0, 48.0) << i;
}

TEST(AudioFeederTest, AStallRefillsAndADeviceStallCutsBack) {
    {
        FakeDevice device(1.0);
        AudioFeeder feeder(device);
        pc::SpeakerSynth synth;
        play(feeder, device, synth, 3'000'000'000);
        // The host stops feeding for 300 ms; the device drains and starves.
        device.runUntil(3'300'000'000);
        EXPECT_GT(device.starved(), 0u);
        const uint64_t starved = device.starved();
        play(feeder, device, synth, 8'000'000'000, 3'300'000'000);
        EXPECT_EQ(feeder.refills(), 1u);
        EXPECT_EQ(device.starved(), starved);  // once, not over and over
    }
    {
        // The device stops taking samples: the queue is cut back to the
        // target once it is far over it, not left to play late.
        FakeDevice device(1.0);
        AudioFeeder feeder(device);
        std::vector<int16_t> chunk(685, 0);
        for (int i = 0; i < 8; ++i) feeder.feed(chunk);
        EXPECT_EQ(feeder.cutBacks(), 1u);
        EXPECT_LT(device.queuedSamples(), 960u + 6 * 685u);
    }
}

}  // namespace
