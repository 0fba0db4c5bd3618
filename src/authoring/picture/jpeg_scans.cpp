#include "authoring/picture/jpeg_scans.h"

#include <string>

#include "authoring/common/input_error.h"
#include "authoring/common/number_text.h"

namespace intro::authoring {

namespace {

constexpr uint8_t kStartOfScan = 0xDA, kEndOfImage = 0xD9;

// Markers that stand alone, with no length after them.
bool standsAlone(uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

}  // namespace

size_t jpegScans(std::span<const uint8_t> f) {
    size_t scans = 0;
    size_t at = 2;  // after the start of image
    while (at + 1 < f.size()) {
        if (f[at] != 0xFF) return scans;  // not a marker: damaged, the decoder says so
        const uint8_t marker = f[at + 1];
        if (marker == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        if (marker == kEndOfImage) return scans;
        if (standsAlone(marker)) {
            at += 2;
            continue;
        }
        if (at + 3 >= f.size()) return scans;
        at += 2 + (size_t{f[at + 2]} << 8 | f[at + 3]);
        if (marker != kStartOfScan) continue;
        ++scans;
        // The coded data runs to the next marker that is not a stuffed 0xFF
        // 0x00 nor a restart marker.
        while (at + 1 < f.size() &&
               !(f[at] == 0xFF && f[at + 1] != 0x00 && !(f[at + 1] >= 0xD0 && f[at + 1] <= 0xD7)))
            ++at;
    }
    return scans;
}

void requireJpegScans(std::span<const uint8_t> file) {
    const size_t scans = jpegScans(file);
    if (scans > kMaxJpegScans)
        throw InputError("", "the JPEG is coded in " + thousands(scans) +
                                 " scans; encoders write a few (10 for a progressive JPEG), and a "
                                 "JPEG of more than " +
                                 std::to_string(kMaxJpegScans) +
                                 " is refused, since each costs a decoding of the whole picture: "
                                 "save it again from a picture editor");
}

}  // namespace intro::authoring
