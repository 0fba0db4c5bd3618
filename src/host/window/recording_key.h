// F9 in the window: starts a recording of the run as it plays, to
// introplay-NNNN.mp4 in the working directory beside the F12 screenshots,
// and stops it at the next F9; a run that ends, or gives way to another (a
// reload), ends it too, the intro's end with the tail. Each start and stop
// is said on standard error; a recording that cannot be written is said
// there too, and the show goes on.
//
// The recording is made from emulated time like any other, so the file is
// exact however the window kept up. It watches every run from its start (for
// the count of the sound's samples) and asks for pictures only while it
// records.
#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <ostream>

#include "host/run/session.h"

namespace host::record {
class SessionRecording;
}

namespace host::window {

class RecordingKey : public SessionObserver {
   public:
    // Recordings go to `directory`; messages to `messages`.
    RecordingKey(std::filesystem::path directory, std::ostream& messages);
    ~RecordingKey() override;

    // Watches `session` from its start; a recording of the run watched
    // before is finished first.
    void watch(Session& session);
    // F9, between two steps of the run.
    void toggle();
    // The run watched is over (ended, or the window closed).
    void finish();
    bool recording() const { return recording_ != nullptr; }

    bool wantsPicture(uint64_t index) override;
    void onRefresh(uint64_t timeNs, uint64_t index) override;
    void onSound(std::span<const int16_t> samples) override;

   private:
    void start();
    void stop();
    // A recording that cannot go on is dropped, and the error said.
    void fail(const std::exception& error);

    std::filesystem::path directory_;
    std::ostream& messages_;
    const Session* session_ = nullptr;
    uint64_t samples_ = 0;  // of the run's sound, delivered so far
    std::unique_ptr<record::SessionRecording> recording_;
};

}  // namespace host::window
