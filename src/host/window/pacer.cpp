#include "host/window/pacer.h"

namespace host::window {

void Pacer::anchor(uint64_t emulatedNs, uint64_t wallNs) {
    anchored_ = true;
    anchorEmulated_ = emulatedNs;
    anchorWall_ = wallNs;
}

uint64_t Pacer::wallDeadline(uint64_t emulatedNs) const {
    // Emulated time never goes back, but a caller that asks about an earlier
    // moment gets the anchor itself rather than a wrapped-around time.
    return emulatedNs >= anchorEmulated_ ? anchorWall_ + (emulatedNs - anchorEmulated_) : anchorWall_;
}

void Pacer::paceTo(uint64_t emulatedNs) {
    uint64_t now = clock_.nowNs();
    if (!anchored_) {
        anchor(emulatedNs, now);
        return;
    }
    const uint64_t deadline = wallDeadline(emulatedNs);
    if (now > deadline + kMaxLagNs) {
        anchor(emulatedNs, now);
        ++reanchors_;
        return;
    }
    const uint64_t start = now;
    while (now < deadline) {
        clock_.waitUntil(deadline);
        now = clock_.nowNs();
    }
    waitedNs_ += now > start ? now - start : 0;
}

}  // namespace host::window
