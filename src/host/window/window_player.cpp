#include "host/window/window_player.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "host/run/key_map.h"
#include "host/run/sharing_level.h"
#include "host/window/screenshot_file.h"

namespace host::window {

namespace {
// How long an idle step waits for the window's events.
constexpr uint64_t kIdleNs = 15'000'000;
}  // namespace

WindowPlayer::WindowPlayer(SdlVideo& video, SdlAudio* audio, int volume, std::ostream& messages)
    : video_(video),
      audio_(audio),
      volume_(volume),
      messages_(messages),
      clock_([this](const SDL_Event& e) { handle(e); }),
      pacer_(clock_),
      recordingKey_(std::filesystem::current_path(), messages) {
    if (audio_) feeder_.emplace(*audio_);
}

void WindowPlayer::watch(Session& session) {
    session.setFrontEndWants({true, audio_ != nullptr});
    session.addObserver(keyTiming_);
    recordingKey_.watch(session);
    // A run that takes over from another shows its picture even where its
    // time is the one shown last.
    shownTimeNs_ = UINT64_MAX;
}

bool WindowPlayer::step(Session& session, uint64_t untilNs) {
    clock_.poll();
    if (closed_) return false;
    enterKeys(session);
    session.runUntil(std::min(session.nextPictureNs(), untilNs));
    // Keys that come while waiting are entered at the start of the next
    // step: the moment the run stands at, the earliest not already past.
    pacer_.paceTo(session.now());
    if (closed_) return false;
    present(session);
    feedSound(session);
    return true;
}

bool WindowPlayer::idle(Session& session) {
    clock_.waitUntil(clock_.nowNs() + kIdleNs);
    clock_.poll();
    if (closed_) return false;
    // Keys for the intro wait until it plays again.
    present(session);
    return true;
}

void WindowPlayer::restartPacing() { pacer_.reset(); }

void WindowPlayer::enterKeys(Session& session) {
    for (const uint16_t key : pendingKeys_) {
        if (!session.pressKey(key)) break;
        if (!keyRefresh_) keyRefresh_ = session.model().refreshIndex();
    }
    pendingKeys_.clear();
}

void WindowPlayer::finish(const Session& session) {
    stats_.keys = session.keys();
    recordingKey_.finish();
}

void WindowPlayer::present(const Session& session) {
    if (recordAsked_) {
        recordAsked_ = false;
        recordingKey_.toggle();
    }
    if (screenshotAsked_) {
        screenshotAsked_ = false;
        screenshot(session);
    }
    const Picture* picture = session.latestPicture();
    if (!picture || picture->timeNs == shownTimeNs_) return;
    shownTimeNs_ = picture->timeNs;
    if (!video_.show(picture->frame)) return;
    ++stats_.presented;
    if (keyTiming_.taken && keyWallNs_ && keyRefresh_ && !stats_.keyToFrameNs) {
        stats_.keyToFrameNs = clock_.nowNs() - *keyWallNs_;
        stats_.keyToFrameRefreshes = picture->refresh - *keyRefresh_;
    }
}

void WindowPlayer::feedSound(Session& session) {
    if (!feeder_) return;
    samples_.clear();
    session.takeSound(samples_);
    // The run's sound is at the loudness of --wav; the volume scales it
    // from the level recordings are shared at.
    const double factor = volumeFactor(volume_);
    for (int16_t& s : samples_)
        s = static_cast<int16_t>(std::clamp(std::lround(s * factor), -32768L, 32767L));
    feeder_->feed(samples_);
}

void WindowPlayer::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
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
                    if (!event.key.repeat) screenshotAsked_ = true;
                    return;
                case PlayerKey::Record:
                    if (!event.key.repeat) recordAsked_ = true;
                    return;
                case PlayerKey::None:
                    break;
            }
            if (hostKeys_ && !event.key.repeat && hostKeys_(key, modifiers)) return;
            // A held key repeats into the buffer, as the keyboard's typematic does.
            if (const auto keystroke = biosKeystroke(key, modifiers)) {
                pendingKeys_.push_back(*keystroke);
                if (!keyWallNs_) keyWallNs_ = clock_.nowNs();
            }
            break;
        }
        default:
            break;
    }
}

void WindowPlayer::screenshot(const Session& session) {
    const Picture* picture = session.latestPicture();
    if (!picture) return;
    try {
        const auto path = saveScreenshot(std::filesystem::current_path(), picture->frame, video_.pictureSize());
        messages_ << "introplay: screenshot saved as " << path.filename().string() << "\n"
                  << std::flush;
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
