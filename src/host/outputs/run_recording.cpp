/*
 * Keeps one maker function for the whole program and starts recordings through it.
 */
#include "host/outputs/run_recording.h"

namespace host {

namespace {

// Returns a reference, so the same function serves to set the maker and to read it.
RunRecordingMaker& installed() {
    static RunRecordingMaker make = nullptr;
    return make;
}

}  // namespace

void installRecorder(RunRecordingMaker make) { installed() = make; }

std::unique_ptr<RunRecording> startRunRecording(const pc::PcModel& model,
                                                const RecordOptions& options) {
    if (!installed())
        throw OutputError(
            "--record is not built in: FFmpeg's libraries were missing when introplay was built");
    return installed()(model, options);
}

}  // namespace host
