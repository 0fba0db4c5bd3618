// Feeds the speaker's samples, rendered on the emulated clock, to an audio
// device that runs on its own crystal. The emulated clock is paced against the
// wall clock, so the two drift apart slowly (tens of parts per million) and
// the device's queue would slowly fill or drain. The feeder holds the queue
// near a target by dropping or repeating single samples where the wave is
// flat (silence, or the level part of the square wave), which cannot click;
// only a wave with no flat stretch for a long while gets its correction at the
// flattest sample found. Sound therefore keeps the emulated timing: a
// correction moves what follows by 1/48 ms, and corrections come only as fast
// as the clocks drift.
//
// An emptied queue (the host stalled) is refilled to the target with silence
// at once, and a queue far over the target (the device stalled) is cut back
// to it, instead of playing late for the rest of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace host::window {

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Samples queued and not yet taken by the device.
    virtual size_t queuedSamples() = 0;
    virtual void queue(std::span<const int16_t> samples) = 0;
    virtual void clear() = 0;
};

class AudioFeeder {
public:
    struct Settings {
        uint32_t targetSamples = 960;  // 20 ms at 48 kHz, measured just before a feed
        uint32_t deadband = 96;        // 2 ms either way without correction
        uint32_t hardLimit = 480;      // past 10 ms off, correct even without a flat point
        uint32_t overflow = 2400;      // 50 ms over the target: cut back
        int flatThreshold = 64;        // neighbouring samples this close count as flat
    };

    explicit AudioFeeder(AudioSink& sink) : AudioFeeder(sink, Settings{}) {}
    AudioFeeder(AudioSink& sink, Settings settings);

    // The samples of emulated time since the previous call.
    void feed(std::span<const int16_t> samples);

    uint64_t dropped() const { return dropped_; }
    uint64_t repeated() const { return repeated_; }
    uint64_t refills() const { return refills_; }
    uint64_t cutBacks() const { return cutBacks_; }
    // The smoothed queue level before feeds, in samples.
    double level() const { return level_; }

private:
    void queueSilence(size_t count);
    // Where in `s` a sample can go or be repeated without a step; -1 if none
    // within the flat threshold and `anywhere` is false.
    std::ptrdiff_t flatPoint(std::span<const int16_t> s, bool anywhere) const;

    AudioSink& sink_;
    Settings settings_;
    bool started_ = false;
    double level_ = 0;
    std::vector<int16_t> work_;
    uint64_t dropped_ = 0, repeated_ = 0, refills_ = 0, cutBacks_ = 0;
};

}  // namespace host::window
