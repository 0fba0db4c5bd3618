// A short run of the showcase intro recorded through a Session, with what
// the display and the speaker gave on the way: the picture of every refresh
// (what a screenshot at that moment shows), those of the tail, and the
// samples --wav writes.
#pragma once

#include <cstdint>
#include <vector>

#include "host/picture/indexed_picture.h"
#include "host/record/record_settings.h"

namespace record_test {

struct RecordedRun {
    uint64_t endNs = 0;  // the recording's end, the tail included
    struct Shown {
        uint64_t timeNs;
        size_t picture;  // into pictures
    };
    std::vector<Shown> shown;                    // the picture at the start, then every refresh's
    std::vector<host::IndexedPicture> pictures;  // repeats shared
    std::vector<int16_t> wav;                    // from emulated sample 0

    // The picture the display shows at timeNs.
    const host::IndexedPicture& shownAt(uint64_t timeNs) const;
};

// The showcase with a key at keyNs, recorded from its start as `settings`
// say, its tail included.
RecordedRun recordShowcase(const host::record::RecordSettings& settings, uint64_t keyNs);

// A picture's 0xRRGGBB pixels, and the same scaled as the video formats and
// APNG scale (the sharp scaler) and as GIF does (rounded taps).
std::vector<uint32_t> rgbOf(const host::IndexedPicture& picture);
std::vector<uint32_t> sharpScaled(const host::IndexedPicture& picture, int width, int height);
std::vector<uint32_t> nearestScaled(const host::IndexedPicture& picture, int width, int height);

}  // namespace record_test
