#include "host/window/window_player.h"

#include <filesystem>

#include "host/atomic_output.h"
#include "host/window/key_map.h"
#include "host/window/screenshot_file.h"

namespace host::window {

WindowPlayer::WindowPlayer(pc::PcModel& model, SdlVideo& video, SdlAudio* audio, float volume,
                           HeadlessRecorder& recorder, std::ostream& messages)
    : model_(model),
      video_(video),
      audio_(audio),
      recorder_(recorder),
      messages_(messages),
      clock_([this](const SDL_Event& e) { handle(e); }),
      pacer_(clock_) {
    if (audio_) {
        feeder_.emplace(*audio_);
        synth_.emplace(kSampleRate);
        synth_->setVolume(volume);
        // The speaker as the machine starts: the model announces changes only.
        synth_->change(0, model.port61() & 3, model.speakerDivisor());
    }
}

void WindowPlayer::onAdvance(uint64_t /*fromNs*/, uint64_t toNs) {
    clock_.poll();
    pacer_.paceTo(toNs);
    // Keys that came while waiting enter the buffer as the wait ends: the
    // earliest emulated moment that is not already past.
    for (const uint16_t key : pendingKeys_) model_.scheduleKey(toNs, key);
    pendingKeys_.clear();
}

void WindowPlayer::onRefresh(uint64_t timeNs, uint64_t index) {
    recorder_.onRefresh(timeNs, index);
    model_.renderFrame(frame_);
    if (video_.show(frame_)) {
        ++stats_.presented;
        if (keyTaken_ && keyWallNs_ && !stats_.keyToFrameNs) {
            stats_.keyToFrameNs = clock_.nowNs() - *keyWallNs_;
            stats_.keyToFrameRefreshes = index - keyRefresh_;
        }
    }
    if (synth_) {
        synth_->renderUntil(timeNs, samples_);
        feeder_->feed(samples_);
        samples_.clear();
    }
}

void WindowPlayer::onSpeaker(uint64_t timeNs, uint8_t gate, uint16_t divisor) {
    if (synth_) synth_->change(timeNs, gate, divisor);
    recorder_.onSpeaker(timeNs, gate, divisor);
}

void WindowPlayer::onModeSet(uint64_t timeNs, uint8_t mode) { recorder_.onModeSet(timeNs, mode); }

void WindowPlayer::onKeyTaken(uint64_t timeNs, uint16_t key) {
    keyTaken_ = true;
    recorder_.onKeyTaken(timeNs, key);
}

void WindowPlayer::onStdout(uint64_t timeNs, uint8_t character) { recorder_.onStdout(timeNs, character); }

void WindowPlayer::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            throw WindowClosed{};
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw WindowClosed{};
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                video_.redraw();
            break;
        case SDL_KEYDOWN: {
            const SDL_Scancode key = event.key.keysym.scancode;
            const uint16_t modifiers = event.key.keysym.mod;
            switch (playerKey(key, modifiers)) {
                case PlayerKey::ToggleFullscreen:
                    if (!event.key.repeat) video_.toggleFullscreen();
                    return;
                case PlayerKey::Screenshot:
                    if (!event.key.repeat) screenshot();
                    return;
                case PlayerKey::None:
                    break;
            }
            // A held key repeats into the buffer, as the keyboard's typematic does.
            if (const auto keystroke = biosKeystroke(key, modifiers)) {
                pendingKeys_.push_back(*keystroke);
                if (!keyWallNs_) {
                    keyWallNs_ = clock_.nowNs();
                    keyRefresh_ = model_.refreshIndex();
                }
            }
            break;
        }
        default:
            break;
    }
}

void WindowPlayer::screenshot() {
    model_.renderFrame(frame_);
    try {
        const auto path = saveScreenshot(std::filesystem::current_path(), frame_);
        messages_ << "introplay: screenshot saved as " << path.filename().string() << "\n" << std::flush;
    } catch (const std::exception& e) {
        // A screenshot that cannot be written does not end the show.
        messages_ << "introplay: " << e.what() << "\n" << std::flush;
    }
}

WindowStats WindowPlayer::stats() const {
    WindowStats s = stats_;
    s.reanchors = pacer_.reanchors();
    return s;
}

}  // namespace host::window
