/*
 * Turns emulated nanoseconds into whole output units and decides which frames are due. Both
 * timings take their first picture as time zero and compute each instant from it, not from the
 * last frame, so rounding does not add up.
 */
#include "host/record/frame_timing.h"

namespace host::record {

namespace {

// An hour in nanoseconds times the display rate's numerator is about 9e19, more than 64 bits hold.
__extension__ typedef unsigned __int128 Wide;
constexpr uint64_t kNsPerSecond = 1'000'000'000;
// A picture that begins this soon after an instant counts as begun by it.
constexpr uint64_t kSlackNs = 1'000;

}  // namespace

uint64_t unitsCeil(uint64_t ns, Rate rate) {
    const Wide d = Wide{kNsPerSecond} * static_cast<uint64_t>(rate.den);
    return static_cast<uint64_t>((Wide{ns} * static_cast<uint64_t>(rate.num) + d - 1) / d);
}

uint64_t unitsNearest(uint64_t ns, Rate rate) {
    const Wide d = Wide{kNsPerSecond} * static_cast<uint64_t>(rate.den);
    return static_cast<uint64_t>((Wide{ns} * static_cast<uint64_t>(rate.num) + d / 2) / d);
}

uint64_t unitsToNs(uint64_t units, Rate rate) {
    return static_cast<uint64_t>(Wide{units} * kNsPerSecond * static_cast<uint64_t>(rate.den) /
                                 static_cast<uint64_t>(rate.num));
}

// At 60 frames/s, a picture 50.0005 ms after the start yields frames 0 to 2; the slack lets frame
// 3, due at 50 ms, show the new picture.
ConstantRateTiming::Frames ConstantRateTiming::until(uint64_t timeNs, uint64_t slackNs) {
    Frames f{next_, next_};
    const uint64_t since = timeNs - *start_;
    // Frames whose instant + slack lies before timeNs.
    if (since > slackNs) f.end = unitsCeil(since - slackNs, rate_);
    // An earlier time than before gives an empty range, so next_ never steps back.
    if (f.end < f.first) f.end = f.first;
    next_ = f.end;
    return f;
}

ConstantRateTiming::Frames ConstantRateTiming::picture(uint64_t timeNs) {
    if (!start_) {
        start_ = timeNs;
        return {};
    }
    if (timeNs < *start_) return {next_, next_};
    return until(timeNs, kSlackNs);
}

ConstantRateTiming::Frames ConstantRateTiming::finish(uint64_t endNs) {
    if (!start_ || endNs <= *start_) return {next_, next_};
    return until(endNs, 0);
}

std::optional<uint64_t> HeldTiming::heldShownBefore(uint64_t timeNs) const {
    if (!held_) return std::nullopt;
    const uint64_t instantNs = *start_ + unitsToNs(*held_, unit_);
    if (timeNs > instantNs + kSlackNs) return held_;
    return std::nullopt;
}

void HeldTiming::hold(uint64_t timeNs) {
    if (!start_) start_ = timeNs;
    const uint64_t since = timeNs > *start_ ? timeNs - *start_ : 0;
    uint64_t instant = unitsCeil(since, unit_);
    // With a hold of 2 and the last frame at 10, a picture that falls on 11 moves to 12.
    if (last_ && instant < *last_ + minHold_) instant = *last_ + minHold_;
    held_ = instant;
}

uint64_t HeldTiming::lengthAt(uint64_t endNs) const {
    if (!start_ || endNs <= *start_) return 0;
    return unitsNearest(endNs - *start_, unit_);
}

}  // namespace host::record
