// The window's loop over a Session, a step a picture: handle the window's
// events (keys become keystrokes, F11 and Alt+Enter toggle fullscreen, F12
// saves a screenshot, F9 starts and stops a recording), play the run up to
// its next picture, wait until the wall clock reaches that moment, show the
// picture and give its sound to the audio device. Every SDL call is made
// here, on the front end's stack, between two slices of the run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "host/run/session.h"
#include "host/window/audio_feeder.h"
#include "host/window/pacer.h"
#include "host/window/recording_key.h"
#include "host/window/sdl_audio.h"
#include "host/window/sdl_clock.h"
#include "host/window/sdl_video.h"

namespace host::window {

struct WindowStats {
    uint64_t presented = 0;
    uint64_t reanchors = 0;
    // The first key: wall ns from the key's arrival to the present of the
    // first changed picture after the player took it, and how many refreshes
    // began in between (counting that picture's).
    std::optional<uint64_t> keyToFrameNs;
    std::optional<uint64_t> keyToFrameRefreshes;
    // The keys of the last run played to its end (or until the window closed).
    std::vector<EnteredKey> keys;
};

class WindowPlayer {
   public:
    // `volume` 0 to 100 (50 plays the sound at the level recordings are
    // shared at, host/run/sharing_level.h).
    WindowPlayer(SdlVideo& video, SdlAudio* audio, int volume, std::ostream& messages);

    // What a run needs to be watched by the window: its sound, and each
    // picture for the front end; and the observer that times the first key.
    static constexpr Session::Wants kWants{true, true};
    void watch(Session& session);

    // One step of `session`, up to its next picture or untilNs, whichever
    // comes first. False once the window has been closed (the step then
    // plays nothing).
    bool step(Session& session, uint64_t untilNs = Session::kForever);
    // The run is over: its keys go into the stats, and an F9 recording is
    // finished.
    void finish(const Session& session);
    // A step in which no emulated time passes (a paused run): the window's
    // events are handled and the picture is kept on screen, for about a
    // refresh of wall time. False once the window has been closed.
    bool idle(Session& session);
    // The next step takes its moment as the new anchor of the pacing (after
    // a pause, or a run that jumped).
    void restartPacing();

    // Keys the caller takes for itself before the intro sees them; returns
    // true for a key it took.
    using HostKeys = std::function<bool(SDL_Scancode key, uint16_t modifiers)>;
    void setHostKeys(HostKeys keys) { hostKeys_ = std::move(keys); }

    WindowStats stats() const;

   private:
    class KeyTiming : public SessionObserver {
       public:
        void onKeyTaken(uint64_t, uint16_t) override { taken = true; }
        bool taken = false;
    };

    void handle(const SDL_Event& event);
    void enterKeys(Session& session);
    void present(const Session& session);
    void feedSound(Session& session);
    void screenshot(const Session& session);

    SdlVideo& video_;
    SdlAudio* audio_;
    int volume_;
    std::ostream& messages_;
    SdlClock clock_;
    Pacer pacer_;
    std::optional<AudioFeeder> feeder_;
    std::vector<int16_t> samples_;
    std::vector<uint16_t> pendingKeys_;
    bool closed_ = false;
    bool screenshotAsked_ = false;
    bool recordAsked_ = false;
    RecordingKey recordingKey_;
    HostKeys hostKeys_;
    uint64_t shownTimeNs_ = UINT64_MAX;  // of the picture shown last
    WindowStats stats_;

    // Timing of the first key.
    KeyTiming keyTiming_;
    std::optional<uint64_t> keyWallNs_;
    std::optional<uint64_t> keyRefresh_;
};

}  // namespace host::window
