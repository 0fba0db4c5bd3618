// Plays an image on the real PC model for a bounded emulated time, with one
// keystroke at a chosen time so that the exit transition runs too. Like a
// front end it can take frames of the display and render the speaker's sound
// as it goes, so that whatever state the image drives the adapter and the
// timer into is shown and heard too.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/run_intro.h"
#include "machine/player.h"
#include "pc/frame.h"
#include "pc/pc_model.h"
#include "pc/speaker_synth.h"

namespace testing_damage {

struct PlayOutcome {
    bool ended = false;  // the process ended (otherwise the stop time came first)
    uint8_t returnCode = 0;
    uint8_t mode = 0;    // the video mode at the end
    uint8_t gate = 0;    // port 61h bits 0-1 at the end
    uint64_t endNs = 0;
};

struct Watch {
    unsigned frameEvery = 0;  // take a frame at every n-th refresh and at the end; 0 none
    bool sound = false;       // render the speaker's sound
};

class Watcher : public pc::Observer {
public:
    Watcher(pc::PcModel& model, Watch watch) : model_(model), watch_(watch) {
        if (watch.sound) {
            synth_.emplace();
            synth_->change(0, static_cast<uint8_t>(model.port61() & 3), model.speakerDivisor());
        }
    }
    void onRefresh(uint64_t timeNs, uint64_t index) override {
        if (watch_.frameEvery != 0 && index % watch_.frameEvery == 0) model_.renderFrame(frame_);
        if (synth_) {
            synth_->renderUntil(timeNs, samples_);
            samples_.clear();
        }
    }
    void onSpeaker(uint64_t timeNs, uint8_t gate, uint16_t divisor) override {
        if (synth_) synth_->change(timeNs, gate, divisor);
    }
    void finish() {
        if (watch_.frameEvery != 0) model_.renderFrame(frame_);
        if (synth_) synth_->renderUntil(model_.now(), samples_);
    }

private:
    pc::PcModel& model_;
    Watch watch_;
    pc::Frame frame_;
    std::optional<pc::SpeakerSynth> synth_;
    std::vector<int16_t> samples_;
};

// `image` is played in place (the player writes its working storage).
inline PlayOutcome playBounded(intro::IntroImage& image, uint64_t keyAtNs, uint64_t stopAtNs,
                               Watch watch = {}) {
    auto model = std::make_unique<pc::PcModel>();
    Watcher watcher(*model, watch);
    if (watch.frameEvery != 0 || watch.sound) model->setObserver(&watcher);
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
    model->setObserver(nullptr);
    watcher.finish();
    outcome.mode = model->vga().mode();
    outcome.gate = static_cast<uint8_t>(model->port61() & 0x03);
    outcome.endNs = model->now();
    return outcome;
}

}  // namespace testing_damage
