#include "host/window/audio_feeder.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace host::window {

namespace {
// The smoothing of the queue level: about 32 feeds (half a second) long, so
// the saw of device pulls and feeds averages out.
constexpr double kSmoothing = 1.0 / 32.0;
}  // namespace

AudioFeeder::AudioFeeder(AudioSink& sink, Settings settings) : sink_(sink), settings_(settings) {}

void AudioFeeder::queueSilence(size_t count) {
    work_.assign(count, 0);
    sink_.queue(work_);
}

std::ptrdiff_t AudioFeeder::flatPoint(std::span<const int16_t> s, bool anywhere) const {
    std::ptrdiff_t best = -1;
    int bestStep = std::numeric_limits<int>::max();
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        const int step = std::max(std::abs(s[i] - s[i - 1]), std::abs(s[i + 1] - s[i]));
        if (step <= settings_.flatThreshold) return static_cast<std::ptrdiff_t>(i);
        if (step < bestStep) {
            bestStep = step;
            best = static_cast<std::ptrdiff_t>(i);
        }
    }
    return anywhere ? best : -1;
}

void AudioFeeder::feed(std::span<const int16_t> samples) {
    const size_t queued = sink_.queuedSamples();
    const double target = settings_.targetSamples;
    if (!started_) {
        // The device starts with the target already queued.
        started_ = true;
        if (queued < settings_.targetSamples) queueSilence(settings_.targetSamples - queued);
        level_ = target;
    } else if (queued == 0) {
        // Ran dry: the device has played silence already; start again from
        // the target rather than feed it hand to mouth.
        queueSilence(settings_.targetSamples);
        level_ = target;
        ++refills_;
    } else if (queued > settings_.targetSamples + settings_.overflow) {
        sink_.clear();
        queueSilence(settings_.targetSamples);
        level_ = target;
        ++cutBacks_;
    } else {
        level_ += (static_cast<double>(queued) - level_) * kSmoothing;
    }
    if (samples.empty()) return;

    const double error = level_ - target;
    const double magnitude = error < 0 ? -error : error;
    if (magnitude <= settings_.deadband || samples.size() < 3) {
        sink_.queue(samples);
        return;
    }
    // One correction a feed near the band, a few when far off it; each at
    // its own flat point.
    const int corrections =
        std::min(4, 1 + static_cast<int>((magnitude - settings_.deadband) / settings_.deadband));
    work_.assign(samples.begin(), samples.end());
    const bool anywhere = magnitude > settings_.hardLimit;
    const size_t piece = work_.size() / static_cast<size_t>(corrections);
    for (int c = corrections - 1; c >= 0; --c) {
        // Later pieces first, so an edit does not move the pieces before it.
        const size_t from = static_cast<size_t>(c) * piece;
        const size_t length = c == corrections - 1 ? work_.size() - from : piece;
        const std::ptrdiff_t found =
            flatPoint(std::span<const int16_t>(work_).subspan(from, length), anywhere);
        if (found < 0) continue;
        const auto at = static_cast<std::ptrdiff_t>(from) + found;
        if (error > 0) {
            work_.erase(work_.begin() + at);
            ++dropped_;
            level_ -= 1;
        } else {
            work_.insert(work_.begin() + at, work_[static_cast<size_t>(at)]);
            ++repeated_;
            level_ += 1;
        }
    }
    sink_.queue(work_);
}

}  // namespace host::window
