/*
 * Turns a decoded picture, indexed or RGBA, into one byte of 0 or 1 per screen pixel. Both kinds
 * are first flattened to packed RGB, which goes through fitPicture only when its size differs from
 * the screen's, and is then cut at half lightness.
 */
#include "authoring/picture/mask.h"

#include "authoring/common/input_error.h"
#include "authoring/picture/block.h"
#include "authoring/picture/indexed.h"
#include "authoring/picture/ramps.h"

namespace intro::authoring {

std::vector<uint8_t> maskArea(const DecodedPicture& mask, PictureFit fit) {
    const size_t w = mask.indexed ? mask.indexed->width : mask.width;
    const size_t h = mask.indexed ? mask.indexed->height : mask.height;
    requirePictureLimits(w, h);
    std::vector<uint8_t> rgb(3 * w * h);
    if (mask.indexed) {
        if (mask.indexed->indices.size() != w * h) throw InputError("", "the mask's pixels do not fill it");
        for (size_t p = 0; p < w * h; ++p) {
            const uint8_t i = mask.indexed->indices[p];
            // An index past the palette's end takes the default colour instead of reading out of
            // bounds.
            const Rgb8 c = i < mask.indexed->palette.size() ? mask.indexed->palette[i] : Rgb8{};
            rgb[3 * p] = c.r, rgb[3 * p + 1] = c.g, rgb[3 * p + 2] = c.b;
        }
    } else {
        if (mask.rgba.size() != 4 * w * h) throw InputError("", "the mask's pixels do not fill it");
        for (size_t p = 0; p < w * h; ++p)  // transparent is black: not animated
            for (size_t c = 0; c < 3; ++c)
                rgb[3 * p + c] = static_cast<uint8_t>(mask.rgba[4 * p + c] * mask.rgba[4 * p + 3] / 255);
    }
    if (w != kPictureWidth || h != kPictureHeight) rgb = fitPicture(rgb, w, h, 3, mask.orientation, fit).rgb;
    std::vector<uint8_t> area(kPictureWidth * kPictureHeight);
    // The threshold is inclusive: pure red gives (255 + 0) / 510 = 0.5 and counts as 1, while grey
    // 127 gives 254 / 510 and counts as 0.
    for (size_t p = 0; p < area.size(); ++p) area[p] = lightnessOf(rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2]) >= 0.5;
    return area;
}

}  // namespace intro::authoring
