// Plays an image on the real PC model for a bounded emulated time, with one
// keystroke at a chosen time so that the exit transition runs too.
#pragma once

#include <cstdint>
#include <memory>

#include "core/run_intro.h"
#include "machine/player.h"
#include "pc/pc_model.h"

namespace testing_damage {

struct PlayOutcome {
    bool ended = false;  // the process ended (otherwise the stop time came first)
    uint8_t returnCode = 0;
    uint8_t mode = 0;    // the video mode at the end
    uint8_t gate = 0;    // port 61h bits 0-1 at the end
    uint64_t endNs = 0;
};

// `image` is played in place (the player writes its working storage).
inline PlayOutcome playBounded(intro::IntroImage& image, uint64_t keyAtNs, uint64_t stopAtNs) {
    auto model = std::make_unique<pc::PcModel>();
    model->scheduleKey(keyAtNs);
    model->stopAt(stopAtNs);
    intro::Player player{image, *model};
    PlayOutcome outcome;
    try {
        intro::runIntro(player);
    } catch (const pc::ProcessEnded& end) {
        outcome.ended = true;
        outcome.returnCode = end.returnCode;
    } catch (const pc::RunStopped&) {
    }
    outcome.mode = model->vga().mode();
    outcome.gate = static_cast<uint8_t>(model->port61() & 0x03);
    outcome.endNs = model->now();
    return outcome;
}

}  // namespace testing_damage
