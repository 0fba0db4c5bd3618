// A short run of the showcase intro recorded through RunRecording, with what
// the display and the speaker gave on the way: the picture of every refresh
// (what a screenshot at that moment shows) and the samples --wav writes.
#pragma once

#include <cstdint>
#include <vector>

#include "host/indexed_picture.h"
#include "host/record/recording.h"

namespace record_test {

struct RecordedRun {
    uint64_t startNs = 0;  // the first picture
    uint64_t endNs = 0;    // the recording's end, the tail included
    struct Shown {
        uint64_t timeNs;
        size_t picture;  // into pictures
    };
    std::vector<Shown> shown;  // every refresh's picture, repeats shared
    std::vector<host::IndexedPicture> pictures;
    std::vector<int16_t> wav;  // from emulated sample 0

    // The picture the display shows at timeNs.
    const host::IndexedPicture& shownAt(uint64_t timeNs) const;
    // Refreshes whose picture began in [startNs, endNs).
    size_t refreshes() const { return shown.size(); }
};

// The showcase, a key at keyNs, the tail; recorded as `settings` say.
RecordedRun recordShowcase(const host::record::RecordSettings& settings, uint64_t keyNs,
                           uint64_t tailNs);

// A picture's 0xRRGGBB pixels, and the same scaled as the video formats and
// APNG scale (the sharp scaler) and as GIF does (rounded taps).
std::vector<uint32_t> rgbOf(const host::IndexedPicture& picture);
std::vector<uint32_t> sharpScaled(const host::IndexedPicture& picture, int width,
                                  int height);
std::vector<uint32_t> nearestScaled(const host::IndexedPicture& picture, int width,
                                    int height);

}  // namespace record_test
