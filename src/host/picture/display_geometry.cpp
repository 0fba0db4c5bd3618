/*
 * Integer arithmetic for where a frame is shown and how large, in plain functions without shared
 * state. The placement and the starting window size both work from the base size; the prescale
 * takes the finished rectangle, so placement comes first.
 */
#include "host/picture/display_geometry.h"

#include <algorithm>

namespace host::window {

Size baseSize(Size frame, bool keepAspect) { return keepAspect ? kAspectBase : frame; }

Rect pictureRect(Size frame, Size output, bool keepAspect, bool integerScale) {
    const Size base = baseSize(frame, keepAspect);
    if (base.width <= 0 || base.height <= 0 || output.width <= 0 || output.height <= 0) return {};
    Size picture;
    const int whole = std::min(output.width / base.width, output.height / base.height);
    if (integerScale && whole >= 1) {
        picture = {base.width * whole, base.height * whole};
    } else {
        // As large as fits with the base's shape: the wider of the two ratios
        // decides, in integers so the shape is exact to the pixel.
        const int64_t byWidth = int64_t{output.width} * base.height;
        const int64_t byHeight = int64_t{output.height} * base.width;
        // Output 1000 x 600, base 320 x 240: 240,000 is more than 192,000, so the height decides
        // and the picture is 800 x 600.
        if (byWidth <= byHeight)
            picture = {output.width, static_cast<int>(byWidth / base.width)};
        else
            picture = {static_cast<int>(byHeight / base.height), output.height};
        // A very thin output can divide down to 0: 1 x 1000 gives 240 / 320 rows.
        picture.width = std::max(picture.width, 1);
        picture.height = std::max(picture.height, 1);
    }
    return {(output.width - picture.width) / 2, (output.height - picture.height) / 2, picture.width,
            picture.height};
}

Size initialWindowSize(Size frame, bool keepAspect, int scale, Size desktop) {
    const Size base = baseSize(frame, keepAspect);
    if (scale < 1) {
        scale = 3;
        // On a 1024 x 768 desktop, 960 columns fail (9,600 > 9,216), so a 320 x 240 base starts at
        // 2.
        while (scale > 1 && (base.width * scale * 10 > desktop.width * 9 ||
                             base.height * scale * 10 > desktop.height * 9))
            --scale;
    }
    return {base.width * scale, base.height * scale};
}

Size prescale(Size frame, Rect picture) {
    if (frame.width <= 0 || frame.height <= 0) return {1, 1};
    // Rounds up: 200 rows shown on 960 give 5, not 4.
    const auto up = [](int to, int from) { return std::max(1, (to + from - 1) / from); };
    return {up(picture.width, frame.width), up(picture.height, frame.height)};
}

}  // namespace host::window
