// The command line of a recording: --record FILE and the options that go
// with it. Declared here and called from introplay's declarations, so that
// what a recording takes lives beside the recorder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "host/picture_size.h"
#include "host/record/record_format.h"

namespace host {

namespace cli {
class Command;
}
struct Options;

// What the command line asks of a recording, as given.
struct RecordOptions {
    std::optional<std::filesystem::path> file;  // --record
    std::optional<std::string> size;            // --record-size WxH, checked with the format
    std::optional<int> fps;                     // --fps N
    std::optional<uint64_t> tailNs;             // --record-tail SECONDS
    std::optional<bool> stretch;                // --record-fit keep|stretch
    std::optional<double> gainDb;               // --record-gain DB
};

namespace record {

// The sound's gain unless --record-gain says otherwise: the sharing level
// (host/sharing_level.h) for MP4 and WebM; MKV, the archive, keeps the
// speaker's exact samples.
double defaultRecordGainDb(RecordFormat format);

// How long the final text screen is held after the intro ends, by default.
inline constexpr uint64_t kDefaultTailNs = 2'000'000'000;

// A recording as it will be made.
struct RecordSettings {
    std::filesystem::path file;
    RecordFormat format = RecordFormat::Mp4;
    Size size;               // the frame's size; both screens fill one 4:3 area of it
    bool stretch = false;    // the picture fills the frame whatever its shape
    double gainDb = 0;       // the sound's gain over the speaker's own level
    std::optional<int> fps;  // video: frames a second instead of the display's
                             // rate; GIF and APNG: at most that many
    uint64_t tailNs = kDefaultTailNs;
};

// Declares --record, --record-size, --record-fit, --fps, --record-tail and
// --record-gain into `into`.
void declareRecordOptions(cli::Command& command, RecordOptions& into);

// The checks of a parsed command line that concern recording: a format for
// the file's extension, a size that format can take, the options that go
// with --record given only with it, no recording where nothing is played,
// and a build that can record. Throws UsageError.
void checkRecordOptions(const Options& options);

// The recording the options ask for, with the defaults filled in; the options
// must have passed checkRecordOptions.
RecordSettings recordSettingsFor(const RecordOptions& options);

// The settings of a recording to `file` with every default (F9 in the window).
RecordSettings defaultRecordSettings(const std::filesystem::path& file);

// Whether this build records (it has FFmpeg's libraries).
bool recordingBuiltIn();

}  // namespace record
}  // namespace host
