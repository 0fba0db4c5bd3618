// Where a frame goes in the window. The picture is 4:3 (a 320 x 200 and a
// 720 x 400 frame alike fill the same area, as on a monitor of the time), or
// the frame's own shape with --no-aspect. By default it is scaled by a whole
// number of times its base size (320 x 240, or the frame's size without the
// aspect) so pixels stay crisp and the same size across the picture; a window
// smaller than the base size gets the largest picture that fits. The rest of
// the window is black.
#pragma once

#include <cstdint>

#include "host/picture/picture_size.h"

namespace host::window {

using host::Size;

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr Size kAspectBase{320, 240};

// The area one whole scale step stands for: 320 x 240 for a 4:3 picture,
// else the frame itself.
Size baseSize(Size frame, bool keepAspect);

// The picture's place in an output of `output` pixels, centred.
Rect pictureRect(Size frame, Size output, bool keepAspect, bool integerScale);

// The window's size at start: `scale` times the base when given, else the
// largest whole multiple up to 3 that fits in 90 % of the desktop (at least 1).
Size initialWindowSize(Size frame, bool keepAspect, int scale, Size desktop);

// How many whole times each axis of the frame is first blown up (nearest
// neighbour) before the rest of the way is filtered, so that a picture that is
// not a whole multiple (the 4:3 stretch of 200 rows to 240 x n) keeps sharp
// pixels with one blended row at most between two. 1 x 1 when the picture is
// smaller than the frame.
Size prescale(Size frame, Rect picture);

}  // namespace host::window
