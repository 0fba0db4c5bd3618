// Where the display's 4:3 picture goes in a recording's frame. A frame of
// another shape (1920 x 1080 for a 1080p upload, a square one) shows it
// whole, as large as fits and centred, on black bars at the sides
// (pillarbox) or above and below (letterbox), so that nothing is stretched;
// --record-fit stretch fills the frame instead.
#pragma once

#include <string>

#include "host/picture/picture_size.h"
#include "host/record/record_format.h"

namespace host::record {

struct PictureArea {
    int x = 0, y = 0;  // its top left corner in the frame
    Size size;
    friend bool operator==(const PictureArea&, const PictureArea&) = default;
};

// The area of a `frame`-sized recording in `format`; the whole frame when
// `stretch`. Its corners fall on even pixels where the format's colour is
// subsampled (MP4, WebM), so that no chroma sample mixes picture and bar.
PictureArea pictureArea(Size frame, const RecordFormat& format, bool stretch);

// How the picture fills the frame, for the progress line: "" when it fills
// it at 4:3, else "4:3 pillarboxed in 1920x1080", "4:3 letterboxed in
// 1080x1080" or "stretched to 1920x1080".
std::string pictureFitText(Size frame, const RecordFormat& format, bool stretch);

}  // namespace host::record
