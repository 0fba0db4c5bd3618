#include "host/cli/record_options.h"

#include "host/cli/command_line.h"
#include "host/cli/options.h"
#include "host/record/record_settings.h"

namespace host::record {

namespace {

[[noreturn]] void usage(const std::string& message) { throw UsageError("introplay: " + message); }

// Sites ask for 24 to 60; more than the display's 70 only repeats frames.
constexpr int kMaxFps = 240;
// Far beyond a hold anyone wants, short of a tail that would dwarf the run.
constexpr uint64_t kMaxTailNs = 3'600'000'000'000;

}  // namespace

void declareRecordOptions(cli::Command& c, RecordOptions& o) {
    c.group("Recording");
    c.option("--record", "FILE",
             "record the run as video or an animated picture, its format from the extension: " +
                 recordFormatList(),
             o.file);
    c.option("--record-size", "WxH",
             "the recording's picture size (1440x1080 for video, 640x480 for GIF and APNG); "
             "both screens fill it",
             o.size);
    c.option("--fps", "N",
             "video frames a second (the display's own 70.086 unless given); GIF and APNG "
             "at most N frames a second",
             [&o](const std::string& v) { o.fps = parseWhole(v, "--fps", 1, kMaxFps); });
    c.option("--record-tail", "SECONDS",
             "how long the recording holds the final screen after the intro ends (2 unless "
             "given)",
             [&o](const std::string& v) {
                 o.tailNs = parseSeconds(v, "--record-tail");
                 if (*o.tailNs > kMaxTailNs)
                     usage("--record-tail: " + v + " seconds is out of range (0 to 3600)");
             });
}

void checkRecordOptions(const Options& o) {
    const RecordOptions& r = o.record;
    if (!r.file) {
        if (r.size || r.fps || r.tailNs)
            usage("--record-size, --fps and --record-tail go with --record");
        return;
    }
    if (!recordingBuiltIn())
        usage("--record is not built in: FFmpeg's libraries were missing when introplay was built");
    recordSettingsFor(r);  // the format and the size
}

}  // namespace host::record
