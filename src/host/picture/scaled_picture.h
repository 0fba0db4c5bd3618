// A display frame as a picture of another size, scaled as the window scales
// it (host/picture/sharp_scaler.h): for screenshots at a 4:3 size to share,
// where the frame itself is 320 x 200 (or 720 x 400) with tall pixels.
#pragma once

#include <optional>
#include <string_view>

#include "host/picture/picture_size.h"
#include "pc/frame.h"

namespace host {

// The frame's picture at `size`, as 0xRRGGBB pixels (no indexed form: the
// sharp scaling blends colours at the edges of pixels).
pc::Frame scaledPicture(const pc::Frame& frame, Size size);

// "1280x960" (or "1280X960"); nothing when it is not two whole numbers.
std::optional<Size> parseSizeText(std::string_view text);

}  // namespace host
