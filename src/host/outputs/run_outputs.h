// A run's outputs: watches a run and writes what was asked for, as the timeline
// reaches it. Pictures are drawn only for the refreshes a screenshot may
// show (every refresh for --record); sound, events and the recording stream
// to their files, so memory stays flat however long the run. Standard output
// gets what the player writes through DOS.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "host/run/run_options.h"
#include "host/files/atomic_output.h"
#include "host/files/wav_writer.h"
#include "host/outputs/event_log.h"
#include "host/outputs/screenshot_schedule.h"
#include "host/outputs/run_recording.h"
#include "host/run/session.h"
#include "pc/frame.h"
#include "pc/pc_model.h"

namespace host {

class RunOutputs : public SessionObserver {
   public:
    // Opens the outputs (throws OutputError when one cannot be written).
    // `model` is the run's, for the screenshots.
    RunOutputs(const pc::PcModel& model, const Options& options, std::ostream& out);

    // What it needs the Session to render: the sound, for --wav and --record.
    Session::Wants wants() const { return {false, wav_.has_value() || recording_ != nullptr}; }

    bool wantsPicture(uint64_t index) override;
    void onAdvance(uint64_t fromNs, uint64_t toNs) override;
    void onRefresh(uint64_t timeNs, uint64_t index) override;
    void onSound(std::span<const int16_t> samples) override;
    void onSpeaker(uint64_t timeNs, uint8_t gate, uint16_t divisor) override;
    void onModeSet(uint64_t timeNs, uint8_t mode) override;
    void onKeyTaken(uint64_t timeNs, uint16_t key) override;
    void onStdout(uint64_t timeNs, uint8_t character) override;

    // The run is over at endNs (its sound delivered up to there): the
    // screenshots still due show the final display, the events log gets its
    // closing event ("end" with `code` when the process ended, else "stop"),
    // --text-screen the final text screen, and then every output is put in
    // place together. When one cannot be (or the display is not in text mode
    // for --text-screen), none is: throws OutputError and leaves every file
    // at the outputs' paths as it was.
    void finish(uint64_t endNs, bool ended, uint8_t code);
    // How far --record has come in emulated time (its tail included).
    uint64_t recordedNs() const { return recording_ ? recording_->recordedNs() : model_.now(); }
    // How the recording's picture fills its frame (RunRecording::pictureFit).
    std::string recordingFit() const { return recording_ ? recording_->pictureFit() : ""; }

   private:
    void shoot(const ScreenshotRequest& request, const pc::Frame& picture);

    const pc::PcModel& model_;
    std::ostream& out_;
    ScreenshotSchedule shots_;
    std::optional<Size> shotSize_;  // --screenshot-size
    std::vector<std::unique_ptr<AtomicOutput>> shotFiles_;  // staged as they are taken
    std::optional<WavWriter> wav_;
    std::optional<EventLog> events_;
    std::optional<std::filesystem::path> textScreen_;
    std::unique_ptr<RunRecording> recording_;
    pc::Frame frame_;
};

}  // namespace host
