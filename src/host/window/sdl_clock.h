// The wall clock of the window: steady time, and waits that sleep in SDL's
// event wait (so input is handled as it comes) or, for the last part of a
// millisecond, in the kernel. Nothing spins.
#pragma once

#include <SDL.h>

#include <functional>

#include "host/window/pacer.h"

namespace host::window {

class SdlClock : public WallClock {
public:
    using EventHandler = std::function<void(const SDL_Event&)>;
    explicit SdlClock(EventHandler handler) : handler_(std::move(handler)) {}

    // Steady time in nanoseconds, the clock nowNs() reads.
    static uint64_t steadyNs();
    uint64_t nowNs() override { return steadyNs(); }
    void waitUntil(uint64_t deadlineNs) override;
    // Handles the events waiting now, without sleeping.
    void poll();

private:
    EventHandler handler_;
};

}  // namespace host::window
