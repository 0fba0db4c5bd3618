#include "host/window/live_player.h"

#include <cstdio>

namespace host::window {

namespace {

// "17.79": the moment a reload plays on from, to the hundredth of a second
// (the refresh is a seventieth; more digits tell an author nothing).
std::string hundredthsText(uint64_t timeNs) {
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%02llu",
                  static_cast<unsigned long long>(timeNs / 1'000'000'000),
                  static_cast<unsigned long long>(timeNs % 1'000'000'000 / 10'000'000));
    return text;
}

// Pictures are rendered in the last stretch of a fast-forward only: enough
// for the picture that shows at its end.
constexpr uint64_t kPictureStretchNs = 50'000'000;

}  // namespace

LivePlayer::LivePlayer(WindowPlayer& player, SdlVideo& video, LiveSource& source,
                       const intro::IntroImage& first, const DosScreen& screen,
                       std::vector<uint64_t> keyAtNs, std::ostream& messages)
    : player_(player),
      video_(video),
      source_(source),
      image_(first),
      screen_(screen),
      keyAtNs_(std::move(keyAtNs)),
      messages_(messages),
      watch_(source.inputs()),
      load_(source) {
    player_.setHostKeys([this](SDL_Scancode key, uint16_t modifiers) {
        if (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT | KMOD_GUI)) return false;
        if (key == SDL_SCANCODE_F5) return restartAsked_ = true;
        if (key == SDL_SCANCODE_F6) {
            paused_ = !paused_;
            if (!paused_) player_.restartPacing();
            showTitle();
            return true;
        }
        return false;
    });
    restart();
}

// The keys are scheduled before any time runs, so those that fall inside the fast-forward take
// effect too.
std::unique_ptr<Session> LivePlayer::startAt(uint64_t timeNs, const std::vector<EnteredKey>& keys) {
    auto session = std::make_unique<Session>(image_, screen_);
    player_.watch(*session);
    for (const EnteredKey& k : keys) session->scheduleKey(k.timeNs, k.key);
    if (timeNs > 0) {
        const Session::Wants wants = session->frontEndWants();
        session->setFrontEndWants({false, wants.sound});
        // A reload at 40 s runs to 39.95 s without pictures, then to 40 s with them. At 50 ms or
        // less this step is skipped, as the unsigned subtraction would wrap.
        if (timeNs > kPictureStretchNs) session->runUntil(timeNs - kPictureStretchNs);
        session->setFrontEndWants(wants);
        session->runUntil(timeNs);
        std::vector<int16_t> skipped;
        session->takeSound(skipped);  // the sound of the fast-forward is not played
    }
    player_.restartPacing();
    return session;
}

void LivePlayer::restart() {
    restartAsked_ = false;
    std::vector<EnteredKey> keys;
    for (const uint64_t t : keyAtNs_) keys.push_back({t, pc::kSpaceKey});
    session_ = startAt(0, keys);
    showTitle();
}

void LivePlayer::takeLoad(BackgroundLoad::Result loaded) {
    messages_ << loaded.messages << std::flush;
    // A manifest may name other files now; a failed load keeps the last.
    watch_.watch(loaded.inputs);
    failed_ = !loaded.image;
    if (loaded.image) {
        image_ = std::move(*loaded.image);
        session_ = startAt(session_->now(), session_->keys());
        messages_ << source_.title() << ": reloaded, playing on from "
                  << hundredthsText(session_->now()) << " s\n"
                  << std::flush;
    }
    showTitle();
}

void LivePlayer::showTitle() {
    std::string title = source_.title();
    if (loading_) title += " - loading the change";
    if (failed_) title += " - the last change failed (see the terminal); playing the one before";
    if (paused_) title += " - paused (F6 plays on)";
    video_.setTitle(title);
}

const Session& LivePlayer::run() {
    for (;;) {
        if (watch_.changed(SdlClock::steadyNs())) load_.ask();
        if (std::optional<BackgroundLoad::Result> loaded = load_.take()) takeLoad(std::move(*loaded));
        if (load_.busy() != loading_) {
            loading_ = !loading_;
            showTitle();
        }
        if (restartAsked_) restart();
        // After the intro's end the display goes on refreshing what it left.
        const bool open = paused_ ? player_.idle(*session_) : player_.step(*session_);
        if (!open) break;
    }
    // A load cannot be cut short: the window goes now, the program once it ends.
    if (load_.busy()) {
        video_.hide();
        messages_ << source_.title() << ": closed; ending once the change under way has loaded\n"
                  << std::flush;
    }
    player_.finish(*session_);
    return *session_;
}

}  // namespace host::window
