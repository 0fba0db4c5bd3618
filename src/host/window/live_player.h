// The window for authors: plays an intro and plays it again whenever the
// files it comes from are saved. A new image takes over at the moment the
// old one stood at, with the same keys at the same times (runs are
// deterministic: it is played headless up to there, then goes on paced), so
// an author editing the script near 40 s stays near 40 s. The load runs on a
// thread of its own while the window plays on (the title says so); a load
// that fails leaves the last good image playing, with a notice in the
// window's title.
// F5 plays from the beginning, F6 pauses and resumes; other keys are the
// intro's. When the intro ends, the window shows what it left until it is
// closed, its cursor blinking.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "host/files/file_watch.h"
#include "host/run/live_source.h"
#include "host/run/session.h"
#include "host/window/background_load.h"
#include "host/window/window_player.h"

namespace host::window {

class LivePlayer {
   public:
    LivePlayer(WindowPlayer& player, SdlVideo& video, LiveSource& source,
               const intro::IntroImage& first, const DosScreen& screen,
               std::vector<uint64_t> keyAtNs, std::ostream& messages);

    // Plays until the window is closed; the run on screen then.
    const Session& run();

   private:
    std::unique_ptr<Session> startAt(uint64_t timeNs, const std::vector<EnteredKey>& keys);
    void takeLoad(BackgroundLoad::Result loaded);
    void restart();
    void showTitle();

    WindowPlayer& player_;
    SdlVideo& video_;
    LiveSource& source_;
    intro::IntroImage image_;  // the last that loaded
    const DosScreen& screen_;
    std::vector<uint64_t> keyAtNs_;
    std::ostream& messages_;
    FileWatch watch_;
    std::unique_ptr<Session> session_;
    bool paused_ = false;
    bool restartAsked_ = false;
    bool failed_ = false;  // the last load failed
    bool loading_ = false;  // the title says a load is under way
    // Last, so that it goes first: a load under way uses the source and
    // ends before the rest goes.
    BackgroundLoad load_;
};

}  // namespace host::window
