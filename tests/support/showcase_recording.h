// The showcase intro (the build makes it) played from its start with a key
// at keyNs, recorded as `settings` say, as `introplay --headless --record`
// records it. Observers added to the session before run() see the same run.
#pragma once

#include <cstdint>

#include "host/files/image_files.h"
#include "host/record/record_settings.h"
#include "host/record/session_recording.h"
#include "host/run/session.h"
#include "host/run/text_screen.h"

class ShowcaseRecording {
   public:
    ShowcaseRecording(const host::record::RecordSettings& settings, uint64_t keyNs)
        : image_(host::loadImageFile(INTRO_BINARY_DIR "/examples/showcase.img")),
          session_(image_, host::defaultDosScreen()),
          recording_(session_.model(), settings) {
        session_.scheduleKey(keyNs);
        session_.addObserver(recording_, host::record::SessionRecording::kWants);
    }

    // Plays the intro to its end and puts the file in place, its tail written.
    void run() {
        session_.runUntil(host::Session::kForever);
        recording_.finish(session_.now(), session_.ended());
        recording_.output().commit();
    }

    host::Session& session() { return session_; }
    const host::record::SessionRecording& recording() const { return recording_; }

   private:
    intro::IntroImage image_;
    host::Session session_;
    host::record::SessionRecording recording_;
};
