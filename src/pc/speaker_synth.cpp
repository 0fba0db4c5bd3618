#include "pc/speaker_synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace pc {
namespace {

constexpr uint64_t kNsPerSecond = 1'000'000'000;

}  // namespace

SpeakerSynth::SpeakerSynth(uint32_t sampleRate) : rate_(sampleRate) {
    if (sampleRate < 8000 || sampleRate > 384000)
        throw std::invalid_argument("speaker sample rate must be 8000 to 384000 Hz");
    samplesPerCount_ = static_cast<double>(rate_) / kPitClockHz;
    setVolume(kDefaultVolume);
    const int rampSamples = std::max(1, static_cast<int>(std::lround(kRampSeconds * rate_)));
    ramp_.resize(static_cast<size_t>(rampSamples) + 1);
    for (int k = 0; k <= rampSamples; ++k)
        ramp_[k] = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * k / rampSamples));
    dcPole_ = std::exp(-2.0 * std::numbers::pi * kDcCornerHz / rate_);
    blepTable();  // build the shared table now rather than inside a render
}

uint64_t SpeakerSynth::samplesBefore(uint64_t timeNs, uint32_t rate) {
    // Split so that nothing overflows: timeNs * rate can exceed 64 bits.
    const uint64_t seconds = timeNs / kNsPerSecond;
    const uint64_t rest = timeNs % kNsPerSecond * rate;  // < 10^9 * 2^32
    return seconds * rate + (rest + kNsPerSecond - 1) / kNsPerSecond;
}

SpeakerSynth::Position SpeakerSynth::positionOf(uint64_t timeNs) const {
    const uint64_t seconds = timeNs / kNsPerSecond;
    const uint64_t rest = timeNs % kNsPerSecond * rate_;
    return {seconds * rate_ + rest / kNsPerSecond,
            static_cast<double>(rest % kNsPerSecond) / static_cast<double>(kNsPerSecond)};
}

SpeakerSynth::Position SpeakerSynth::advance(Position p, double samples) {
    double frac = p.frac + samples;
    const double carry = std::floor(frac);
    frac -= carry;
    if (frac >= 1.0) {  // rounding can land exactly on the next whole sample
        frac = 0.0;
        p.whole += 1;
    }
    p.whole += static_cast<uint64_t>(carry);
    p.frac = frac;
    return p;
}

double SpeakerSynth::halfSamples(bool high) const {
    // Mode 3 counts down by two: an odd divisor keeps the output high for
    // (n + 1) / 2 counts and low for (n - 1) / 2.
    const uint32_t counts = high ? (divisor_ + 1) / 2 : divisor_ / 2;
    return counts * samplesPerCount_;
}

void SpeakerSynth::setVolume(float gain) {
    if (!(gain > 0.0f)) gain = 0.0f;  // NaN too
    gain = std::min(gain, 1.0f);
    amplitude_ = gain * 32767.0f;
}

void SpeakerSynth::change(uint64_t timeNs, uint8_t gate, uint16_t divisor) {
    timeNs = std::max(timeNs, lastChangeNs_);
    lastChangeNs_ = timeNs;
    pending_.push_back({timeNs, static_cast<uint8_t>(gate & 3), divisor});
}

void SpeakerSynth::apply(const Change& c, Position at) {
    const uint32_t divisor = c.divisor == 0 ? 65536u : c.divisor;
    const bool sounds = c.gate == 3 && divisor >= kLowestDivisor;
    if (running_ && sounds && divisor != divisor_) {
        // A new divisor changes the pitch from now on, the current half-wave
        // finishing at the new rate from the point it has reached.
        const double before = halfSamples(high_);
        const double left =
            static_cast<double>(nextEdge_.whole - at.whole) + (nextEdge_.frac - at.frac);
        divisor_ = divisor;
        nextEdge_ = advance(at, left * (halfSamples(high_) / before));
    } else if (!running_ && sounds) {
        // The timer restarts when its gate opens: a fresh half-wave at the
        // level the output holds, so the sound starts without a step.
        divisor_ = divisor;
        nextEdge_ = advance(at, halfSamples(high_));
    } else {
        divisor_ = divisor;
    }
    gate_ = c.gate;
    running_ = sounds;
}

void SpeakerSynth::addStep(Position at, float delta) {
    const BlepTable& table = blepTable();
    const uint64_t first = at.ceil();
    const int offset = static_cast<int>(first - pos_);
    // How far the step lies before the sample it first reaches, in [0, 1).
    const double lead = at.frac > 0.0 ? 1.0 - at.frac : 0.0;
    const double scaled = lead * BlepTable::kPhases;
    int phase = static_cast<int>(scaled);
    float within = static_cast<float>(scaled - phase);
    if (phase >= BlepTable::kPhases) {
        phase = BlepTable::kPhases - 1;
        within = 1.0f;
    }
    const float* value = table.value[phase];
    const float* slope = table.slope[phase];
    float* spread = spread_.data() + offset;
    for (int j = 0; j < BlepTable::kTaps; ++j) spread[j] += delta * (value[j] + within * slope[j]);
    settle_[static_cast<size_t>(offset + BlepTable::kTaps)] += delta;
    live_ = std::max(live_, offset + BlepTable::kTaps + 1);
}

void SpeakerSynth::emit(uint64_t count, std::vector<int16_t>& out) {
    if (count == 0) return;
    const size_t first = out.size();
    out.resize(first + static_cast<size_t>(count));
    int16_t* dst = out.data() + first;
    const int inBuffer = static_cast<int>(std::min<uint64_t>(count, static_cast<uint64_t>(live_)));

    if (!running_ && rampPos_ == 0 && dcIn_ == 0.0 && dcOut_ == 0.0) {
        // Silent and settled: the samples are zero (already, from resize); only
        // the steps still settling move the level.
        for (int i = 0; i < inBuffer; ++i) level_ += settle_[i];
    } else {
        const int top = static_cast<int>(ramp_.size()) - 1;
        const int direction = running_ ? 1 : -1;
        for (uint64_t i = 0; i < count; ++i) {
            float x = level_;
            if (i < static_cast<uint64_t>(inBuffer)) {
                level_ += settle_[static_cast<size_t>(i)];
                x = level_ + spread_[static_cast<size_t>(i)];
            }
            rampPos_ = std::clamp(rampPos_ + direction, 0, top);
            const double v = static_cast<double>(amplitude_ * ramp_[rampPos_] * x);
            double y = v - dcIn_ + dcPole_ * dcOut_;
            dcIn_ = v;
            // Once the sound has died away the state falls to exact zero (and
            // no denormals creep in).
            if (v == 0.0 && std::fabs(y) < 1e-3) y = 0.0;
            dcOut_ = y;
            const double clamped = std::clamp(y, -32768.0, 32767.0);
            dst[i] = static_cast<int16_t>(clamped + (clamped < 0.0 ? -0.5 : 0.5));
        }
    }

    // Move what is still ahead to the start of the buffers.
    const size_t keep = static_cast<size_t>(live_ - inBuffer);
    std::memmove(spread_.data(), spread_.data() + inBuffer, keep * sizeof(float));
    std::memmove(settle_.data(), settle_.data() + inBuffer, keep * sizeof(float));
    std::fill(spread_.begin() + static_cast<long>(keep), spread_.begin() + live_, 0.0f);
    std::fill(settle_.begin() + static_cast<long>(keep), settle_.begin() + live_, 0.0f);
    live_ = static_cast<int>(keep);
    pos_ += count;
}

void SpeakerSynth::renderUntil(uint64_t untilNs, std::vector<int16_t>& out) {
    const uint64_t end = samplesBefore(untilNs, rate_);
    if (end <= pos_) return;
    // Grow geometrically: callers append a refresh's worth at a time.
    const size_t need = out.size() + static_cast<size_t>(end - pos_);
    if (need > out.capacity()) out.reserve(std::max(need, 2 * out.capacity()));
    for (;;) {
        const bool haveChange = head_ < pending_.size();
        Position changeAt{};
        if (haveChange) {
            // A change dated before samples already out takes effect at the
            // next sample; one between the last sample out and the next keeps
            // its time (its effects all fall on samples still to come).
            changeAt = positionOf(pending_[head_].timeNs);
            if (changeAt.ceil() < pos_) changeAt = Position{pos_, 0.0};
        }
        // The next edge comes first, ties included: it was due before the change.
        if (running_ && nextEdge_.ceil() < end && (!haveChange || nextEdge_ <= changeAt)) {
            const uint64_t first = nextEdge_.ceil();
            if (first - pos_ + BlepTable::kTaps + 1 > static_cast<uint64_t>(kBuffer))
                emit(first - pos_, out);
            addStep(nextEdge_, high_ ? -2.0f : 2.0f);
            high_ = !high_;
            nextEdge_ = advance(nextEdge_, halfSamples(high_));
            continue;
        }
        if (haveChange && changeAt.ceil() < end) {
            emit(changeAt.ceil() - pos_, out);
            apply(pending_[head_], changeAt);
            ++head_;
            continue;
        }
        break;
    }
    emit(end - pos_, out);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(head_));
    head_ = 0;
}

}  // namespace pc
