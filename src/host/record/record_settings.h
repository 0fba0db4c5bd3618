// A recording as it will be made, from what the command line asked for
// (host/run/run_options.h) with the defaults filled in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "host/picture/picture_size.h"
#include "host/record/record_format.h"
#include "host/run/run_options.h"

namespace host::record {

struct RecordSettings {
    std::filesystem::path file;
    const RecordFormat* format = &kRecordFormats[0];
    Size size;               // the picture's size; both screens fill it
    std::optional<int> fps;  // video: frames a second instead of the display's
                             // rate; GIF and APNG: at most that many
    uint64_t tailNs = kDefaultTailNs;
};

// The recording the options ask for, with the defaults filled in; the options
// must have passed checkRecordOptions (host/cli/record_options.h).
RecordSettings recordSettingsFor(const RecordOptions& options);

// The settings of a recording to `file` with every default (F9 in the window).
RecordSettings defaultRecordSettings(const std::filesystem::path& file);

// Whether this build records (it has FFmpeg's libraries).
bool recordingBuiltIn();

}  // namespace host::record
