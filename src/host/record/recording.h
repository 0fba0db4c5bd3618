// A recording: the display's pictures and the speaker's sound, written as
// video, an animated GIF or an animated PNG through FFmpeg's libraries. The
// caller hands over each picture with the emulated time from which the
// display shows it, and the sound as it is rendered; the recording decides
// which pictures become frames and when (see frame_timing.h): a frame at
// instant T shows the picture shown at T.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "host/files/atomic_output.h"
#include "host/record/record_settings.h"
#include "pc/frame.h"

namespace host::record {

class Recording {
   public:
    virtual ~Recording() = default;

    // The display shows `picture` from emulated time timeNs on (times
    // non-decreasing). The first picture starts the recording: its frames'
    // instants are counted from there. The picture is copied as needed.
    virtual void addPicture(uint64_t timeNs, const pc::Frame& picture) = 0;
    // Speaker samples at 48 kHz from emulated sample `first` on (sample n
    // sounds at n / 48,000 s). The recording's sound starts at its first
    // picture's instant; samples before it are left out.
    virtual void addSound(uint64_t first, std::span<const int16_t> samples) = 0;
    // The recording ends at emulated time endNs: the last picture lasts until
    // then, and the rest of the file is written. The file is complete then,
    // to be put in place through output(). Throws OutputError.
    virtual void finish(uint64_t endNs) = 0;
    virtual AtomicOutput& output() = 0;
};

// Opens the file for writing under a temporary name beside it (so a path
// that cannot be written fails now); dropped before it is put in place, the
// recording leaves nothing. Throws OutputError.
std::unique_ptr<Recording> openRecording(const RecordSettings& settings);

// The emulated sample nearest to timeNs.
uint64_t nearestSample(uint64_t timeNs);

}  // namespace host::record
