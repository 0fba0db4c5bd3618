// When a recording's frames are shown, from the emulated times at which the
// display's pictures begin. A frame at output instant T shows the picture the
// display shows at T: the last one that began at or before it. Instants are
// counted from the first picture, in whole units of a time base, so that no
// error builds up over an hour; a picture that begins within a microsecond
// after an instant counts as begun by it, which absorbs the nanosecond
// rounding of refresh times at the display's own rate.
#pragma once

#include <cstdint>
#include <optional>

namespace host::record {

struct Rate {
    int64_t num = 0;  // frames (or units) ...
    int64_t den = 1;  // ... per this many seconds
};

// The display's rate: 25.175 MHz / (800 x 449 clocks).
inline constexpr Rate kDisplayRate{25'175'000, 359'200};

// Whole units of `rate` in `ns` nanoseconds, rounded up or to the nearest.
uint64_t unitsCeil(uint64_t ns, Rate rate);
uint64_t unitsNearest(uint64_t ns, Rate rate);
// The time of `units` units, in ns (rounded down).
uint64_t unitsToNs(uint64_t units, Rate rate);

// Video: a frame at every instant of a constant rate.
class ConstantRateTiming {
   public:
    explicit ConstantRateTiming(Rate rate) : rate_(rate) {}

    struct Frames {
        uint64_t first = 0;  // frame numbers [first, end)
        uint64_t end = 0;
        uint64_t count() const { return end - first; }
    };
    // A picture begins at timeNs: the frames that come before it, which show
    // the picture before it (none for the first picture, which starts the clock).
    Frames picture(uint64_t timeNs);
    // The recording ends at endNs: the frames still due, at instants before it.
    Frames finish(uint64_t endNs);

    bool started() const { return start_.has_value(); }
    uint64_t startNs() const { return start_.value_or(0); }

   private:
    Frames until(uint64_t timeNs, uint64_t slackNs);
    Rate rate_;
    std::optional<uint64_t> start_;
    uint64_t next_ = 0;
};

// Animated pictures: a frame only when the picture changed, shown for at least
// `minHold` units, so that a player never has to show frames faster than it
// can. The picture held back for the next frame is dropped when a newer one
// begins before that frame's instant.
class HeldTiming {
   public:
    // `unit`: the time base (units per second); minHold >= 1.
    HeldTiming(Rate unit, uint64_t minHold) : unit_(unit), minHold_(minHold ? minHold : 1) {}

    // The held picture's frame instant, when a picture beginning at timeNs
    // (or the end) comes after it, so that it is shown there; none when it is
    // dropped or nothing is held.
    std::optional<uint64_t> heldShownBefore(uint64_t timeNs) const;
    // The held picture was made a frame at `instant`.
    void shown(uint64_t instant) { last_ = instant; }
    // A picture that begins at timeNs is now the one held.
    void hold(uint64_t timeNs);
    // The length of a recording that ends at endNs, in units.
    uint64_t lengthAt(uint64_t endNs) const;

    bool started() const { return start_.has_value(); }

   private:
    Rate unit_;
    uint64_t minHold_;
    std::optional<uint64_t> start_;
    std::optional<uint64_t> last_;  // the last frame's instant
    std::optional<uint64_t> held_;  // the held picture's instant
};

}  // namespace host::record
