// A recording as it will be made, from what the command line asked for
// (host/run/run_options.h) with the defaults filled in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "host/picture/picture_size.h"
#include "host/record/record_format.h"
#include "host/run/run_options.h"

namespace host::record {

struct RecordSettings {
    std::filesystem::path file;
    const RecordFormat* format = &kRecordFormats[0];
    Size size;               // the frame's size; both screens fill one 4:3 area of it
    bool stretch = false;    // the picture fills the frame whatever its shape
    double gainDb = 0;       // the sound's gain over the speaker's own level
    std::string title;       // MP4, WebM: the file's title ("" for none)
    std::optional<uint64_t> posterNs;  // MP4: its cover is the picture shown then
    std::optional<int> fps;  // video: frames a second instead of the display's
                             // rate; GIF and APNG: at most that many
    uint64_t tailNs = kDefaultTailNs;
};

// The recording the options ask for, with the defaults filled in; the options
// must have passed checkRecordOptions (host/cli/record_options.h).
RecordSettings recordSettingsFor(const RecordOptions& options);

// The sound's gain unless --record-gain says otherwise: the sharing level
// (host/run/sharing_level.h) for MP4 and WebM; Matroska, the archive, keeps
// the speaker's exact samples.
double defaultRecordGainDb(const RecordFormat& format);

// The settings of a recording to `file` with every default (F9 in the window).
RecordSettings defaultRecordSettings(const std::filesystem::path& file);

// Why this program cannot record, as one line: it was built without FFmpeg,
// or FFmpeg's libraries are not installed. Nothing when it can.
std::optional<std::string> whyRecordingUnavailable();

}  // namespace host::record
