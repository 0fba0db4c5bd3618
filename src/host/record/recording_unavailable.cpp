// The stand-in for builds without FFmpeg's libraries.
#include "host/files/atomic_output.h"
#include "host/record/recording.h"

namespace host::record {

// Throws whatever the settings, so no caller ever receives a null recording.
std::unique_ptr<Recording> openRecording(const RecordSettings&) {
    throw OutputError(
        "--record is not built in: FFmpeg's libraries were missing when introplay was built");
}

// Always holds a reason, so callers can refuse before openRecording throws.
std::optional<std::string> whyRecordingUnavailable() {
    return "recording is not built in: FFmpeg's libraries were missing when introplay was built";
}

}  // namespace host::record
