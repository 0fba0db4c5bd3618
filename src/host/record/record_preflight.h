// What is checked of a recording before its run starts, so that a recording
// that cannot be useful fails at once, in one line, with no file written:
// one that would hold no picture at all, and one the disk has no room for.
#pragma once

#include <cstdint>
#include <optional>

#include "host/record/frame_timing.h"
#include "host/record/record_format.h"
#include "host/record/record_settings.h"

namespace host {
struct Options;
}

namespace host::record {

// The units a recording's frames are timed in: the frame rate for video
// (--fps, or the display's), the format's delay units for the animated
// pictures (hundredths for GIF, milliseconds for APNG).
Rate recordTimeBase(const RecordFormat& format, const std::optional<int>& fps);

// Whether a recording that lasts lengthNs holds no frame: video has one at
// every instant before the end, the animated pictures one lasting at least
// their unit.
bool holdsNoPicture(const RecordFormat& format, const std::optional<int>& fps, uint64_t lengthNs);

// Refuses (UsageError) a recording that would hold no picture, such as one
// cut off by --until 0. The options are those of a run with --record.
void refuseEmptyRecording(const Options& options);

// The bytes a recording of these settings lasting lengthNs is expected to
// take: its format's measured rate (RecordFormat::bytesPerSecond), scaled
// by the frame's pixels and, for video, the frame rate.
uint64_t expectedRecordBytes(const RecordSettings& settings, uint64_t lengthNs);

// Refuses (UsageError) a recording expected to take more than the free
// space of the file system it goes to, naming both, before any work. Where
// the free space cannot be asked (the path is refused later, or the file
// system does not say), nothing is refused.
void refuseWhatWillNotFit(const RecordSettings& settings, uint64_t lengthNs);

}  // namespace host::record
