// A recording of a Session's run, from the moment it is made (the run's
// start, or any moment of it: F9 in the window starts one while the intro
// plays) to the run's end: every picture the display shows and the speaker's
// sound, on the run's emulated time, so that a frame at emulated time T
// shows what a screenshot at T shows. When the intro ends, the recording
// goes on through what it left on the screen for the tail, the display
// refreshing it (the cursor blinks) as the monitor would.
//
// It watches the Session as an observer: it asks for every refresh's picture
// and takes the Session's sound, so its samples are those of --wav.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "host/files/atomic_output.h"
#include "host/outputs/run_recording.h"
#include "host/record/record_settings.h"
#include "host/run/session.h"
#include "pc/frame.h"
#include "pc/pc_model.h"

namespace host::record {

class Recording;

class SessionRecording : public RunRecording {
   public:
    // What it needs the Session to render besides the pictures it asks for.
    static constexpr SessionWants kWants{false, true};

    // Opens the file (throws OutputError) and starts with the picture the
    // display shows now. `model` is the run's; `samplesBefore`, how many of
    // the run's samples were delivered before now (0 at the start).
    SessionRecording(const pc::PcModel& model, const RecordSettings& settings,
                     uint64_t samplesBefore = 0);
    ~SessionRecording() override;

    bool wantsPicture(uint64_t /*index*/) override { return true; }
    void onRefresh(uint64_t timeNs, uint64_t index) override;
    void onSound(std::span<const int16_t> samples) override;

    // The file is complete after finish, to be put in place
    // (output().commit(), or with the run's other outputs).
    void finish(uint64_t endNs, bool ended) override;
    AtomicOutput& output() override;

    const RecordSettings& settings() const { return settings_; }
    uint64_t startNs() const { return startNs_; }
    uint64_t recordedNs() const override { return recordedNs_; }
    std::string pictureFit() const override;

   private:
    void tail(uint64_t endNs);

    const pc::PcModel& model_;
    RecordSettings settings_;
    std::unique_ptr<Recording> recording_;
    uint64_t startNs_;
    uint64_t nextSample_;  // the run's sample the next delivered one is
    uint64_t recordedNs_;
    pc::Frame frame_;  // scratch: a picture of the tail
};

// The recording of a run that --record asks for (the maker installRecorder
// takes, host/outputs/run_recording.h).
std::unique_ptr<RunRecording> recordRun(const pc::PcModel& model, const RecordOptions& options);

}  // namespace host::record
