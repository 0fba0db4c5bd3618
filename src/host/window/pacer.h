// Paces the emulated timeline against the wall clock: before emulated time
// reaches t, the wall clock must reach anchorWall + (t - anchorEmulated). The
// pacer sleeps for the difference (through the clock, which may wake early to
// handle input) and never spins. When the host has fallen more than
// kMaxLagNs behind it takes the present moment as the new anchor, so that a
// stall (a dragged window, a busy machine) costs a hiccup, not a burst of
// catch-up frames.
#pragma once

#include <cstdint>

namespace host::window {

// The wall clock as the pacer sees it; the real one sleeps, a test's jumps.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual uint64_t nowNs() = 0;
    // Returns at deadlineNs or later; may return earlier (input to handle),
    // in which case the pacer calls again.
    virtual void waitUntil(uint64_t deadlineNs) = 0;
};

class Pacer {
public:
    static constexpr uint64_t kMaxLagNs = 100'000'000;

    explicit Pacer(WallClock& clock) : clock_(clock) {}

    // Returns once the wall clock has reached emulated time `emulatedNs`
    // (or at once, re-anchored, when it is far past it).
    void paceTo(uint64_t emulatedNs);

    // The wall time at which emulated time t is due (valid once anchored).
    uint64_t wallDeadline(uint64_t emulatedNs) const;

    // The next paceTo anchors afresh (after a pause), without counting a
    // re-anchor.
    void reset() { anchored_ = false; }

    uint64_t reanchors() const { return reanchors_; }
    // Total time spent waiting, in wall ns.
    uint64_t waitedNs() const { return waitedNs_; }

private:
    void anchor(uint64_t emulatedNs, uint64_t wallNs);

    WallClock& clock_;
    bool anchored_ = false;
    uint64_t anchorEmulated_ = 0;
    uint64_t anchorWall_ = 0;
    uint64_t reanchors_ = 0;
    uint64_t waitedNs_ = 0;
};

}  // namespace host::window
