// Plays an image on the real PC model for a bounded emulated time, with one
// keystroke at a chosen time so that the exit transition runs too. Like a
// front end it can take frames of the display and render the speaker's sound
// as it goes, so that whatever state the image drives the adapter and the
// timer into is shown and heard too.
#pragma once

#include <cstdint>
#include <cstdlib>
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
    bool spun = false;   // the player made SpinGuard::kLimit calls with time standing still
    uint8_t returnCode = 0;
    uint8_t mode = 0;  // the video mode at the end
    uint8_t gate = 0;  // port 61h bits 0-1 at the end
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

// Stands between the player and the model and counts the seam calls made
// while emulated time stands still. Every wait of the player moves time, so a
// long run of such calls is a loop that image data made endless, which a
// bounded emulated time would not end.
class SpinGuard : public pc::Seam {
   public:
    static constexpr uint64_t kLimit = 1'000'000;
    static constexpr uint64_t kWindow = 4096;
    struct Spinning {};

    explicit SpinGuard(pc::PcModel& model) : m_(model), lastNs_(model.now()) {}

    void out8(uint16_t port, uint8_t value) override { check(), m_.out8(port, value); }
    uint8_t in8(uint16_t port) override { return check(), m_.in8(port); }
    void cli() override { check(), m_.cli(); }
    void sti() override { check(), m_.sti(); }
    void biosSetVideoMode(uint8_t mode) override { check(), m_.biosSetVideoMode(mode); }
    pc::FarPtr biosFontInfo(uint8_t selector) override {
        return check(), m_.biosFontInfo(selector);
    }
    bool biosKeyAvailable() override { return check(), m_.biosKeyAvailable(); }
    uint16_t biosReadKey() override { return check(), m_.biosReadKey(); }
    pc::FarPtr dosGetVector(uint8_t interrupt) override {
        return check(), m_.dosGetVector(interrupt);
    }
    void dosSetVector(uint8_t interrupt, pc::FarPtr vector) override {
        check(), m_.dosSetVector(interrupt, vector);
    }
    void dosWriteChar(uint8_t character) override { check(), m_.dosWriteChar(character); }
    [[noreturn]] void dosExit(uint8_t returnCode) override {
        check();
        m_.dosExit(returnCode);
        std::abort();  // not reached: the model ends the process
    }
    pc::FarPtr handlerVector(pc::InterruptHandler handler, void* context) override {
        return check(), m_.handlerVector(handler, context);
    }
    uint16_t readBiosDataWord(uint16_t offset) override {
        return check(), m_.readBiosDataWord(offset);
    }
    uint8_t readByte(pc::FarPtr address) override { return check(), m_.readByte(address); }
    void writeByte(pc::FarPtr address, uint8_t value) override {
        check(), m_.writeByte(address, value);
    }
    void readBlock(pc::FarPtr source, uint8_t* destination, size_t count) override {
        check(), m_.readBlock(source, destination, count);
    }
    void writeBlock(pc::FarPtr destination, const uint8_t* source, size_t count) override {
        check(), m_.writeBlock(destination, source, count);
    }

   private:
    // Time is looked at once every kWindow calls: it never runs backwards, so
    // an unchanged time means it stood still through the whole window.
    void check() {
        if (++calls_ % kWindow != 0) return;
        const uint64_t now = m_.now();
        if (now != lastNs_) {
            lastNs_ = now;
            stillWindows_ = 0;
        } else if (++stillWindows_ >= kLimit / kWindow) {
            throw Spinning{};
        }
    }

    pc::PcModel& m_;
    uint64_t lastNs_;
    uint64_t calls_ = 0;
    uint64_t stillWindows_ = 0;
};

// `image` is played in place (the player writes its working storage).
inline PlayOutcome playBounded(intro::IntroImage& image, uint64_t keyAtNs, uint64_t stopAtNs,
                               Watch watch = {}) {
    auto model = std::make_unique<pc::PcModel>();
    Watcher watcher(*model, watch);
    if (watch.frameEvery != 0 || watch.sound) model->setObserver(&watcher);
    model->scheduleKey(keyAtNs);
    model->stopAt(stopAtNs);
    SpinGuard guard(*model);
    intro::Player player{image, guard};
    PlayOutcome outcome;
    try {
        intro::runIntro(player);
    } catch (const pc::ProcessEnded& end) {
        outcome.ended = true;
        outcome.returnCode = end.returnCode;
    } catch (const pc::RunStopped&) {
    } catch (const SpinGuard::Spinning&) {
        outcome.spun = true;
    }
    model->setObserver(nullptr);
    watcher.finish();
    outcome.mode = model->vga().mode();
    outcome.gate = static_cast<uint8_t>(model->port61() & 0x03);
    outcome.endNs = model->now();
    return outcome;
}

}  // namespace testing_damage
