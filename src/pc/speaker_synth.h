// The PC speaker as sound: renders the speaker gate (port 61h bits 0-1) and the
// divisor of timer channel 2 over emulated time into 16-bit mono samples.
//
// While both gate bits are set the speaker sounds channel 2's mode-3 square
// wave of 1,193,180 / divisor Hz (an odd divisor gives a high half one count
// longer than the low half, as the timer does); with either bit clear it is
// silent. Each edge of the wave is drawn as a band-limited step, so nothing
// folds back below Nyquist; a short raised-cosine ramp opens and closes the
// sound without clicks, and a DC blocker follows.
//
// Sample i is the sound at i * 10^9 / sampleRate ns of emulated time, counted
// in integers so that nothing drifts over hours. The band-limiting filter
// delays the sound by kLatencySamples (0.67 ms at 48 kHz), as a DAC's filter
// would: it lets a sample depend only on what happened up to its own time, so
// rendering in chunks gives the same samples as rendering at once.
//
// State is small and fixed; changes wait in a list until rendered, so a caller
// that renders as it goes (every refresh, say) holds only a few. One thread at
// a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/blep_table.h"
#include "pc/seam.h"

namespace pc {

class SpeakerSynth {
   public:
    // Tones above this come out silent: inaudible, and at tiny divisors the
    // edges would come millions of times a second.
    static constexpr uint32_t kHighestToneHz = 20'000;
    // The smallest divisor that sounds.
    static constexpr uint32_t kLowestDivisor = (kPitClockHz + kHighestToneHz - 1) / kHighestToneHz;
    static constexpr int kLatencySamples = BlepTable::kTaps / 2;
    static constexpr float kDefaultVolume = 0.5f;

    // sampleRate: 8,000 to 384,000 Hz (std::invalid_argument otherwise).
    explicit SpeakerSynth(uint32_t sampleRate = 48000);

    // The speaker state from timeNs on (ns of emulated time, non-decreasing):
    // gate = port 61h bits 0-1 (higher bits are ignored); divisor = channel 2's
    // divisor (0 means 65,536). A change dated before time already rendered, or
    // before an earlier change, takes effect at the latest of those instead.
    void change(uint64_t timeNs, uint8_t gate, uint16_t divisor);

    // Appends the samples of emulated time up to untilNs (16-bit signed, mono):
    // every sample i not yet rendered with i * 10^9 / sampleRate < untilNs.
    // All changes before untilNs must have been given.
    void renderUntil(uint64_t untilNs, std::vector<int16_t>& out);

    // 0..1 of full scale (values outside are clamped, NaN counts as 0); the
    // square wave's amplitude. Default kDefaultVolume.
    void setVolume(float gain);

    uint32_t sampleRate() const { return rate_; }
    // Samples rendered so far.
    uint64_t samplesRendered() const { return pos_; }

    // How many samples lie before timeNs at this rate: ceil(timeNs * rate / 10^9).
    static uint64_t samplesBefore(uint64_t timeNs, uint32_t rate);

   private:
    // A position on the sample grid: whole + frac samples, frac in [0, 1).
    struct Position {
        uint64_t whole = 0;
        double frac = 0.0;
        uint64_t ceil() const { return whole + (frac > 0.0 ? 1 : 0); }
        friend bool operator<=(const Position& a, const Position& b) {
            return a.whole != b.whole ? a.whole < b.whole : a.frac <= b.frac;
        }
    };
    struct Change {
        uint64_t timeNs;
        uint8_t gate;
        uint16_t divisor;
    };

    // Samples of the ramp that opens or closes the sound (1.5 ms).
    static constexpr double kRampSeconds = 0.0015;
    // Corner of the DC blocker.
    static constexpr double kDcCornerHz = 5.0;
    // Steps pending ahead of the output; room for 1,024 samples of them.
    static constexpr int kBuffer = 1024 + BlepTable::kTaps + 1;

    Position positionOf(uint64_t timeNs) const;
    static Position advance(Position p, double samples);
    double halfSamples(bool high) const;
    void apply(const Change& c, Position at);
    void addStep(Position at, float delta);
    void emit(uint64_t count, std::vector<int16_t>& out);

    uint32_t rate_;
    double samplesPerCount_;  // samples per timer count
    float amplitude_;         // in LSB

    // Pending changes, oldest first from head_.
    std::vector<Change> pending_;
    std::size_t head_ = 0;
    uint64_t lastChangeNs_ = 0;

    // The timer's output as the wave is drawn (edges not yet all rendered).
    uint8_t gate_ = 0;
    uint32_t divisor_ = 65536;
    bool high_ = true;      // the timer's output level
    bool running_ = false;  // gate open and the tone audible: edges are drawn
    Position nextEdge_;

    // The output: sample pos_ is next. Steps spread over the next samples in
    // spread_; settle_ holds where each step's level becomes permanent.
    uint64_t pos_ = 0;
    std::array<float, kBuffer> spread_{};
    std::array<float, kBuffer> settle_{};
    int live_ = 0;        // entries in use from the start of the buffers
    float level_ = 1.0f;  // the settled level, +1 or -1 (the timer starts high)

    // The opening and closing ramp: gain ramp_[rampPos_], moving one step per
    // sample toward 0 or toward the end while the tone sounds.
    std::vector<float> ramp_;
    int rampPos_ = 0;

    // DC blocker: y = x - x1 + pole * y1.
    double dcPole_;
    double dcIn_ = 0.0;
    double dcOut_ = 0.0;
};

}  // namespace pc
