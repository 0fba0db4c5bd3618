/*
 * Reads steady time and waits for deadlines while passing SDL's events to the handler.
 */
#include "host/window/sdl_clock.h"

#include <chrono>
#include <thread>

#include "host/window/sdl_library.h"

namespace host::window {

uint64_t SdlClock::steadyNs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void SdlClock::poll() {
    SDL_Event event;
    while (sdl().SDL_PollEvent(&event)) handler_(event);
}

void SdlClock::waitUntil(uint64_t deadlineNs) {
    const uint64_t now = nowNs();
    if (now >= deadlineNs) return;
    const uint64_t remaining = deadlineNs - now;
    // SDL's timeout is in whole milliseconds, so it is rounded down: with 2.7 ms left this waits
    // at most 2 ms, and the caller's next call sleeps the rest.
    if (remaining >= 1'000'000) {
        SDL_Event event;
        if (sdl().SDL_WaitEventTimeout(&event, static_cast<int>(remaining / 1'000'000))) {
            handler_(event);
            poll();
        }
        return;
    }
    std::this_thread::sleep_for(std::chrono::nanoseconds(remaining));
}

}  // namespace host::window
