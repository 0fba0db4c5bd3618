// A recording of a run: the display's pictures and the speaker's sound,
// written as video, an animated GIF or an animated PNG through FFmpeg's
// libraries. The caller hands over each picture as it begins on the display
// and the sound as it is rendered; the recording decides which pictures
// become frames and when (see frame_timing.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "host/picture_size.h"
#include "host/indexed_picture.h"
#include "host/record/record_format.h"
#include "pc/frame.h"

namespace host::record {

struct RecordSettings {
    std::filesystem::path file;
    RecordFormat format = RecordFormat::Mp4;
    Size size;               // the picture's size; both screens fill it
    std::optional<int> fps;  // video: frames a second instead of the display's
                             // rate; GIF and APNG: at most that many
};

class Recording {
   public:
    virtual ~Recording() = default;

    // A picture that begins on the display at emulated time timeNs (times
    // non-decreasing). `indexed`, when given, is the same picture as palette
    // indices; without it the recording indexes the RGB itself where it
    // needs to.
    virtual void addPicture(uint64_t timeNs, const pc::Frame& picture,
                            const IndexedPicture* indexed = nullptr) = 0;
    // Speaker samples at 48 kHz from emulated sample `first` on (sample n
    // sounds at n / 48,000 s). The recording's sound starts at its first
    // picture's instant; samples before it are left out.
    virtual void addSound(uint64_t first, std::span<const int16_t> samples) = 0;
    // The recording ends at emulated time endNs: the last picture lasts until
    // then, and the file is put in place. Throws OutputError.
    virtual void finish(uint64_t endNs) = 0;
};

// Opens the file for writing under a temporary name (so a path that cannot
// be written fails now); dropped unfinished, the recording leaves nothing.
// Throws OutputError.
std::unique_ptr<Recording> openRecording(const RecordSettings& settings);

// The emulated sample nearest to timeNs.
uint64_t nearestSample(uint64_t timeNs);

}  // namespace host::record
