// One run of an intro, played a slice at a time. The Session owns what the
// run needs (its copy of the image, which the player changes as it plays; the
// PC model; the player on a stack of its own) and hands control back to its
// caller at the model's waits, so that every front end is a plain loop:
//
//     session.runUntil(t);            // the intro plays up to emulated time t
//     session.pressKey();             // a keystroke enters the keyboard buffer
//     session.latestPicture();        // the last complete picture
//     session.takeSound(samples);     // the sound up to where the run stands
//     session.ended();                // and the process's return code
//
// A run depends only on the image, the DOS screen and the keys with their
// emulated times, never on how it is sliced: runUntil(10 s) at once, or a
// slice a refresh, give the same frames, samples and events. Every key is
// recorded with the time it entered, so a run played by hand can be played
// again the same (introplay --headless --key-at ...).
//
// Observers (the recorder, file writers) watch the run as it happens, each on
// its own: the Session tells each of them every event of the model, and
// renders each refresh's picture and the sound once for all who want them.
// They are called on the engine's stack, from inside the run; they must not
// call back into the Session's control (runUntil, pressKey).
//
// Time goes on after the intro has ended, for the front end alone: the
// display keeps refreshing what the program left (its cursor blinking, see
// EndedDisplay), and the speaker sounds on as it was left. Observers have
// watched the run, which ended; they are told nothing after it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "host/run/ended_display.h"
#include "host/run/engine_stack.h"
#include "host/run/text_screen.h"
#include "image/intro_image.h"
#include "pc/frame.h"
#include "pc/pc_model.h"
#include "pc/speaker_synth.h"

namespace host {

// The sound of every front end and output: 48 kHz, 16-bit mono.
inline constexpr uint32_t kSampleRate = 48000;

// A picture of the display, complete.
struct Picture {
    uint64_t timeNs = 0;  // when it was complete
    uint64_t refresh = 0;
    pc::Frame frame;
};

class SessionObserver : public pc::Observer {
   public:
    // Observers that want every picture say so in their Wants; one that
    // needs only some (the recorder's screenshots) answers here.
    bool wantsPicture(uint64_t /*index*/) override { return false; }
    // Each refresh's picture as it is complete (to those that want pictures).
    virtual void onPicture(const Picture& /*picture*/) {}
    // The next samples of the run's sound (to those that want sound): one
    // stream from time 0, in pieces as emulated time reaches them.
    virtual void onSound(std::span<const int16_t> /*samples*/) {}
};

struct EnteredKey {
    uint64_t timeNs;
    uint16_t key;
    friend bool operator==(const EnteredKey&, const EnteredKey&) = default;
};

// What an observer, or the front end itself, wants the Session to render.
struct SessionWants {
    bool pictures = false;
    bool sound = false;
};

class Session : private pc::Observer, private pc::RunControl {
   public:
    using Wants = SessionWants;

    Session(const intro::IntroImage& image, const DosScreen& screen);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void addObserver(SessionObserver& observer, Wants wants = {});
    // What the front end keeps for itself: latestPicture() and takeSound().
    // Pictures may be turned on and off at any time; sound is chosen before
    // the run starts.
    void setFrontEndWants(Wants wants);
    Wants frontEndWants() const { return frontEnd_; }

    // A keystroke that enters at timeNs (or now, if that has passed): the
    // keys of a run known ahead, as --key-at gives them.
    void scheduleKey(uint64_t timeNs, uint16_t key = pc::kSpaceKey);
    // A keystroke now: it enters at the moment the run stands at, before
    // anything after it happens. Returns that time; nothing once ended.
    std::optional<uint64_t> pressKey(uint16_t key = pc::kSpaceKey);
    // Every key given to the run so far, scheduled or pressed, in time order.
    const std::vector<EnteredKey>& keys() const { return keys_; }

    // Plays until emulated time reaches timeNs, every event due by then
    // handled and none after, or until the intro ends or waits for a key that
    // nothing will bring (runUntil(kForever) with no key to come). Rethrows
    // what an observer threw; the run is over then. Once the intro has
    // ended, time goes on to timeNs for the front end's picture and sound
    // (and stays, for kForever).
    void runUntil(uint64_t timeNs);
    static constexpr uint64_t kForever = UINT64_MAX;

    // The emulated time the run stands at.
    uint64_t now() const { return now_; }
    bool ended() const { return ended_; }
    // When the intro ended (once it has).
    uint64_t endNs() const { return endNs_; }
    uint8_t returnCode() const { return returnCode_; }
    // The player waits for a key, and none is scheduled.
    bool waitingForKey() const { return waitingForKey_; }

    // The last complete picture the front end wanted; once the intro has
    // ended, the display as it was left, as the refresh under way shows it.
    // Null before the first.
    const Picture* latestPicture() const { return havePicture_ ? &latest_ : nullptr; }
    // When the picture after the latest one is complete.
    uint64_t nextPictureNs() const;
    // Appends the sound since the last call, up to now().
    void takeSound(std::vector<int16_t>& out);

    const pc::PcModel& model() const { return *model_; }

   private:
    struct Watcher {
        SessionObserver* observer;
        Wants wants;
    };

    void play();
    bool wantsPictures() const;
    bool wantsSound() const;
    void renderSound(uint64_t untilNs);
    void goOnAfterEnd(uint64_t timeNs);
    void pause();

    // The model's observer: everything goes on to every observer.
    bool wantsPicture(uint64_t index) override;
    void onRefresh(uint64_t timeNs, uint64_t index) override;
    void onSpeaker(uint64_t timeNs, uint8_t gate, uint16_t divisor) override;
    void onModeSet(uint64_t timeNs, uint8_t mode) override;
    void onKeyTaken(uint64_t timeNs, uint16_t key) override;
    void onStdout(uint64_t timeNs, uint8_t character) override;
    void onAdvance(uint64_t fromNs, uint64_t toNs) override;
    // The model's run control: both hand control back to the front end.
    void stopped() override;
    [[noreturn]] void processEnded(uint8_t returnCode) override;

    std::unique_ptr<intro::IntroImage> image_;
    std::unique_ptr<pc::PcModel> model_;
    std::vector<Watcher> watchers_;
    Wants frontEnd_;
    std::vector<EnteredKey> keys_;

    bool started_ = false;
    uint64_t now_ = 0;
    uint64_t target_ = 0;
    bool ended_ = false;
    uint64_t endNs_ = 0;
    uint8_t returnCode_ = 0;
    std::optional<EndedDisplay> endedDisplay_;
    std::optional<uint64_t> endedShown_;  // the refresh latest_ shows, once ended
    bool waitingForKey_ = false;

    Picture latest_;
    bool havePicture_ = false;
    std::optional<pc::SpeakerSynth> synth_;
    std::vector<int16_t> rendered_;    // scratch: the piece just rendered
    std::vector<int16_t> frontSound_;  // rendered, not yet taken by the front end

    // Last, so that it goes first: the engine's frames refer to the rest.
    EngineStack engine_;
};

}  // namespace host
