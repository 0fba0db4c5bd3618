#include "host/run/session.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "core/run_intro.h"
#include "machine/player.h"

namespace host {

Session::Session(const intro::IntroImage& image, const DosScreen& screen)
    : image_(std::make_unique<intro::IntroImage>(image)),
      model_(std::make_unique<pc::PcModel>()),
      engine_([this] { play(); }) {
    model_->loadTextScreen(screen.characters, screen.cursorRow, screen.cursorColumn);
    model_->setObserver(this);
    model_->setRunControl(this);
}

Session::~Session() = default;

// On the engine's stack. The player is plain data: the stack can be left
// where it stands (see EngineStack). runIntro never returns: the process
// ends through processEnded.
void Session::play() {
    intro::Player player{*image_, *model_};
    intro::runIntro(player);
}

void Session::addObserver(SessionObserver& observer, Wants wants) {
    if (started_) throw std::logic_error("Session::addObserver after the run has started");
    watchers_.push_back({&observer, wants});
}

void Session::setFrontEndWants(Wants wants) {
    if (wants.sound != frontEnd_.sound && started_)
        throw std::logic_error("Session: the front end's sound is chosen before the run starts");
    frontEnd_ = wants;
}

bool Session::wantsPictures() const {
    return frontEnd_.pictures || std::any_of(watchers_.begin(), watchers_.end(),
                                             [](const Watcher& w) { return w.wants.pictures; });
}

bool Session::wantsSound() const {
    return frontEnd_.sound || std::any_of(watchers_.begin(), watchers_.end(),
                                          [](const Watcher& w) { return w.wants.sound; });
}

void Session::scheduleKey(uint64_t timeNs, uint16_t key) {
    if (ended_) return;
    const uint64_t at = std::max(timeNs, now_);
    model_->scheduleKey(at, key);
    const auto place =
        std::upper_bound(keys_.begin(), keys_.end(), at,
                         [](uint64_t t, const EnteredKey& k) { return t < k.timeNs; });
    keys_.insert(place, {at, key});
}

// The run stands at a stop (or before its start, or waiting for a key):
// a key scheduled at now_ is the next event, after everything due by now_
// and before anything later, as it is in a run that had it scheduled ahead.
std::optional<uint64_t> Session::pressKey(uint16_t key) {
    if (ended_) return std::nullopt;
    scheduleKey(now_, key);
    return now_;
}

void Session::runUntil(uint64_t timeNs) {
    if (ended_) {
        if (timeNs != kForever && timeNs > now_) goOnAfterEnd(timeNs);
        return;
    }
    if (engine_.finished() || timeNs <= now_) return;
    if (!started_ && wantsSound()) {
        synth_.emplace(kSampleRate);
        // The speaker as the machine starts: the model announces changes only.
        synth_->change(0, model_->port61() & 3, model_->speakerDivisor());
    }
    started_ = true;
    target_ = timeNs;
    waitingForKey_ = false;
    if (timeNs != kForever) model_->stopAt(timeNs);
    engine_.resume();
}

void Session::stopped() {
    if (target_ == kForever) {
        waitingForKey_ = true;
        now_ = model_->now();
    } else {
        now_ = target_;
    }
    pause();
}

void Session::processEnded(uint8_t returnCode) {
    ended_ = true;
    returnCode_ = returnCode;
    now_ = endNs_ = model_->now();
    endedDisplay_.emplace(*model_);
    if (frontEnd_.pictures) {
        // No refresh shows what the player left on the screen before it
        // ended; the front end gets it as it stands.
        model_->vga().render(latest_.frame, model_->refreshIndex());
        latest_.timeNs = now_;
        latest_.refresh = model_->refreshIndex();
        endedShown_ = latest_.refresh;
        havePicture_ = true;
    }
    pause();
    // An ended run is never resumed.
    std::abort();
}

void Session::pause() {
    renderSound(now_);
    engine_.yield();
}

// The program has left the display and the speaker as they stand; only the
// front end is shown them. A picture is drawn when its refresh is another.
void Session::goOnAfterEnd(uint64_t timeNs) {
    now_ = timeNs;
    if (frontEnd_.pictures) {
        const uint64_t shown = endedDisplay_->picturesBy(now_);
        const uint64_t refresh = endedDisplay_->refreshShownAt(now_);
        if (endedShown_ != refresh) {
            endedDisplay_->render(refresh, latest_.frame);
            latest_.refresh = refresh;
            endedShown_ = refresh;
            havePicture_ = true;
        }
        latest_.timeNs = shown == 0 ? endNs_ : endedDisplay_->pictureNs(shown - 1);
    }
    renderSound(now_);
}

void Session::renderSound(uint64_t untilNs) {
    if (!synth_) return;
    rendered_.clear();
    synth_->renderUntil(untilNs, rendered_);
    if (rendered_.empty()) return;
    if (!ended_ || untilNs <= endNs_)
        for (const Watcher& w : watchers_)
            if (w.wants.sound) w.observer->onSound(rendered_);
    if (frontEnd_.sound) frontSound_.insert(frontSound_.end(), rendered_.begin(), rendered_.end());
}

void Session::takeSound(std::vector<int16_t>& out) {
    out.insert(out.end(), frontSound_.begin(), frontSound_.end());
    frontSound_.clear();
}

uint64_t Session::nextPictureNs() const {
    if (ended_) return endedDisplay_->pictureNs(endedDisplay_->picturesBy(now_));
    return model_->nextPictureNs();
}

bool Session::wantsPicture(uint64_t index) {
    if (wantsPictures()) return true;
    bool wanted = false;  // every observer is asked
    for (const Watcher& w : watchers_) wanted = w.observer->wantsPicture(index) || wanted;
    return wanted;
}

void Session::onRefresh(uint64_t timeNs, uint64_t index) {
    for (const Watcher& w : watchers_) w.observer->onRefresh(timeNs, index);
    if (wantsPictures()) {
        model_->renderFrame(latest_.frame);
        latest_.timeNs = timeNs;
        latest_.refresh = index;
        havePicture_ = true;
        for (const Watcher& w : watchers_)
            if (w.wants.pictures) w.observer->onPicture(latest_);
    }
    renderSound(timeNs);
}

void Session::onSpeaker(uint64_t timeNs, uint8_t gate, uint16_t divisor) {
    if (synth_) synth_->change(timeNs, gate, divisor);
    for (const Watcher& w : watchers_) w.observer->onSpeaker(timeNs, gate, divisor);
}

void Session::onModeSet(uint64_t timeNs, uint8_t mode) {
    for (const Watcher& w : watchers_) w.observer->onModeSet(timeNs, mode);
}

void Session::onKeyTaken(uint64_t timeNs, uint16_t key) {
    for (const Watcher& w : watchers_) w.observer->onKeyTaken(timeNs, key);
}

void Session::onStdout(uint64_t timeNs, uint8_t character) {
    for (const Watcher& w : watchers_) w.observer->onStdout(timeNs, character);
}

void Session::onAdvance(uint64_t fromNs, uint64_t toNs) {
    for (const Watcher& w : watchers_) w.observer->onAdvance(fromNs, toNs);
}

}  // namespace host
