/*
 * Turns a toggle into a recording of the run being watched, driven by the session's observer
 * callbacks. A call to watch() ties it to one run and starts a count of sound samples that goes on
 * whether or not anything records. Between start() and stop(), pictures, refreshes and sound are
 * passed to the recording. An exception from the recording ends in fail(), so none reaches the
 * session that called.
 */
#include "host/window/recording_key.h"

#include <cstdio>

#include "host/record/record_settings.h"
#include "host/record/session_recording.h"
#include "host/window/screenshot_file.h"

namespace host::window {

RecordingKey::RecordingKey(std::filesystem::path directory, std::ostream& messages)
    : directory_(std::move(directory)), messages_(messages) {}

RecordingKey::~RecordingKey() = default;

// The run watched before must still exist here, since finish() reads its time to close an open
// recording.
void RecordingKey::watch(Session& session) {
    finish();
    session_ = &session;
    samples_ = 0;
    session.addObserver(*this, record::SessionRecording::kWants);
}

void RecordingKey::toggle() {
    if (recording_)
        stop();
    else
        start();
}

// Does nothing without a run or after its end.
void RecordingKey::start() {
    if (!session_ || session_->ended()) return;
    if (const auto why = record::whyRecordingUnavailable()) {
        messages_ << "introplay: " << *why << "\n" << std::flush;
        return;
    }
    try {
        const auto path = nextNumberedPath(directory_, ".mp4");
        // The sample count tells the recording how much of the run's sound had gone by before it
        // began.
        recording_ = std::make_unique<record::SessionRecording>(
            session_->model(), record::defaultRecordSettings(path), samples_);
        messages_ << "introplay: recording to " << path.filename().string() << " (F9 stops)\n"
                  << std::flush;
    } catch (const std::exception& e) {
        fail(e);
    }
}

void RecordingKey::stop() {
    if (!recording_ || !session_) return;
    // Taken out first: whatever happens, the next F9 starts a new one.
    const std::unique_ptr<record::SessionRecording> recording = std::move(recording_);
    try {
        // The intro's end, when it has ended: the tail follows it, whatever time
        // has passed since.
        recording->finish(session_->ended() ? session_->endNs() : session_->now(),
                          session_->ended());
        recording->output().commit();
        char length[32];
        // From a start at 2 s to 14.5 s recorded, this gives "12.5".
        std::snprintf(length, sizeof length, "%.1f",
                      static_cast<double>(recording->recordedNs() - recording->startNs()) * 1e-9);
        messages_ << "introplay: recording saved as "
                  << recording->settings().file.filename().string() << " (" << length << " s)\n"
                  << std::flush;
    } catch (const std::exception& e) {
        fail(e);
    }
}

void RecordingKey::finish() {
    stop();
    session_ = nullptr;
}

bool RecordingKey::wantsPicture(uint64_t index) {
    return recording_ && recording_->wantsPicture(index);
}

// An error while recording (a full disk) ends the recording, not the show.
void RecordingKey::fail(const std::exception& error) {
    recording_.reset();
    messages_ << "introplay: " << error.what() << "\n" << std::flush;
}

void RecordingKey::onRefresh(uint64_t timeNs, uint64_t index) {
    if (!recording_) return;
    try {
        recording_->onRefresh(timeNs, index);
    } catch (const std::exception& e) {
        fail(e);
    }
}

void RecordingKey::onSound(std::span<const int16_t> samples) {
    // Counted before the check, so that a recording started later gets the full count.
    samples_ += samples.size();
    if (!recording_) return;
    try {
        recording_->onSound(samples);
    } catch (const std::exception& e) {
        fail(e);
    }
}

}  // namespace host::window
