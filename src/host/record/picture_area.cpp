/*
 * Fits a 4:3 picture into a frame by whole-number arithmetic and words the result for the progress
 * line.
 */
#include "host/record/picture_area.h"

#include <algorithm>

namespace host::record {

PictureArea pictureArea(Size frame, const RecordFormat& format, bool stretch) {
    if (stretch) return {0, 0, frame};
    const bool even = format.subsampled;
    const auto down = [even](int v) { return even ? v & ~1 : v; };
    // The largest 4:3 area, to the nearest pixel, that fits.
    const int width = down(std::min(frame.width, (frame.height * 4 + 1) / 3));
    // For 1920x1080 the width is min(1920, 4321 / 3) = 1440 and the height min(1080, 5762 / 4) =
    // 1080, which puts x at 240.
    const int height = down(std::min(frame.height, (frame.width * 3 + 2) / 4));
    return {down((frame.width - width) / 2), down((frame.height - height) / 2), {width, height}};
}

std::string pictureFitText(Size frame, const RecordFormat& format, bool stretch) {
    const std::string size = std::to_string(frame.width) + "x" + std::to_string(frame.height);
    // Measured unstretched even when `stretch` is set, so a 4:3 frame gives "" either way.
    const PictureArea area = pictureArea(frame, format, false);
    if (area.size == frame) return "";  // 4:3 already
    if (stretch) return "stretched to " + size;
    return std::string("4:3 ") + (area.size.width < frame.width ? "pillarboxed" : "letterboxed") +
           " in " + size;
}

}  // namespace host::record
