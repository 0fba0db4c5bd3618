/*
 * Scales a picture to the screen's size and finds the orientation a JPEG asks for. fitPicture
 * picks the source part and its target area in the coordinates of the picture as shown, maps the
 * source part back to the stored pixels, scales there, and turns the result while copying it out,
 * so the turn touches no more than one screen of pixels. jpegOrientation yields a value fitPicture
 * accepts, and falls back to 1 instead of throwing when the data makes no sense.
 */
#include "authoring/picture/fit.h"

#include <stb_image_resize.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "authoring/common/input_error.h"
#include "authoring/picture/block.h"

namespace intro::authoring {

namespace {

// The shape of the screen itself, not 320 / 200 = 1.6, because the screen's pixels are not square.
constexpr double kScreenAspect = 4.0 / 3.0;

struct Rect {
    double x0, y0, x1, y1;
};

// Orientations 5 to 8 exchange the axes, so the shown width is the stored height.
bool transposes(unsigned orientation) { return orientation >= 5 && orientation <= 8; }

// Where the point (u, v) of the picture as shown lies in the picture as
// stored, `w` x `h`; `edge` is 0 for continuous coordinates and 1 for the
// index of a pixel.
template <class T>
std::pair<T, T> storedPoint(unsigned orientation, T u, T v, T w, T h, T edge) {
    // For a mirrored axis of length 320, coordinate 0 maps to 320 but pixel 0 maps to 319, which
    // is why `edge` is subtracted. Values outside 2 to 8 leave the point as it is.
    switch (orientation) {
        case 2:
            return {w - edge - u, v};
        case 3:
            return {w - edge - u, h - edge - v};
        case 4:
            return {u, h - edge - v};
        case 5:
            return {v, u};
        case 6:
            return {v, h - edge - u};
        case 7:
            return {w - edge - v, h - edge - u};
        case 8:
            return {w - edge - v, u};
        default:
            return {u, v};
    }
}

std::string size(double w, double h) {
    return std::to_string(std::lround(w)) + " x " + std::to_string(std::lround(h));
}

uint16_t be16(std::span<const uint8_t> d, size_t at) {
    return static_cast<uint16_t>(d[at] << 8 | d[at + 1]);
}

}  // namespace

FittedPicture fitPicture(std::span<const uint8_t> pixels, size_t width, size_t height,
                         unsigned channels, unsigned orientation, PictureFit fit) {
    // The picture as shown, after its orientation.
    const bool swap = transposes(orientation);
    const double shownW = static_cast<double>(swap ? height : width);
    const double shownH = static_cast<double>(swap ? width : height);
    const double aspect = shownW / shownH;

    // The part of the picture used and where it goes on the screen.
    Rect source{0, 0, shownW, shownH};
    size_t outX = 0, outY = 0, outW = kPictureWidth, outH = kPictureHeight;
    FittedPicture out;
    if (fit == PictureFit::Crop) {
        if (aspect > kScreenAspect) {
            // A 1920 x 1080 picture keeps 1080 * 4 / 3 = 1440 columns, from 240 to 1680.
            const double w = shownH * kScreenAspect;
            source.x0 = (shownW - w) / 2;
            source.x1 = source.x0 + w;
        } else {
            const double h = shownW / kScreenAspect;
            source.y0 = (shownH - h) / 2;
            source.y1 = source.y0 + h;
        }
        // The half pixel of tolerance keeps rounding in the 4:3 arithmetic from being reported as
        // a cut.
        const bool cut =
            source.x1 - source.x0 < shownW - 0.5 || source.y1 - source.y0 < shownH - 0.5;
        out.how = cut ? "its middle " + size(source.x1 - source.x0, source.y1 - source.y0) +
                            " fills the 4:3 screen (fit = \"crop\"; \"pad\" shows it whole)"
                      : "it fills the 4:3 screen";
    } else if (fit == PictureFit::Pad) {
        if (aspect > kScreenAspect) {
            // 1920 x 1080 gives 200 * (4/3) / (16/9) = 150 rows, with outY = 25. The lower bound
            // of 1 keeps an extremely wide picture from rounding to no rows at all.
            outH = std::clamp<size_t>(std::lround(kPictureHeight * kScreenAspect / aspect), 1,
                                      kPictureHeight);
            outY = (kPictureHeight - outH) / 2;
        } else {
            // A square picture gives 320 * 1 / (4/3) = 240 columns, with outX = 40.
            outW = std::clamp<size_t>(std::lround(kPictureWidth * aspect / kScreenAspect), 1,
                                      kPictureWidth);
            outX = (kPictureWidth - outW) / 2;
        }
        out.how = "it is shown whole in " +
                  size(static_cast<double>(outW), static_cast<double>(outH)) +
                  " of the screen's pixels, entry 0 around it (fit = \"pad\")";
    } else {
        out.how = "it is stretched over the whole 4:3 screen (fit = \"stretch\")";
    }

    // Scale the stored picture's part to the screen's part, in its stored
    // orientation, then turn the small result.
    const double storedW = static_cast<double>(width), storedH = static_cast<double>(height);
    // Mirroring can make the first corner the right or lower one, so the call below puts the two
    // in order with min and max.
    const auto [ax, ay] = storedPoint(orientation, source.x0, source.y0, storedW, storedH, 0.0);
    const auto [bx, by] = storedPoint(orientation, source.x1, source.y1, storedW, storedH, 0.0);
    // Still in the stored orientation, so the sides change places when the axes do.
    const size_t scaledW = swap ? outH : outW, scaledH = swap ? outW : outH;
    std::vector<uint8_t> scaled(scaledW * scaledH * channels);
    // The last four arguments are fractions of the stored picture: columns 240 to 1680 of 1920
    // become 0.125 to 0.875. Colours are averaged as sRGB, and a fourth channel gets no treatment
    // as alpha.
    const int ok = stbir_resize_region(
        pixels.data(), static_cast<int>(width), static_cast<int>(height),
        static_cast<int>(width * channels), scaled.data(), static_cast<int>(scaledW),
        static_cast<int>(scaledH), static_cast<int>(scaledW * channels), STBIR_TYPE_UINT8,
        static_cast<int>(channels), STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
        STBIR_FILTER_DEFAULT, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_SRGB, nullptr,
        static_cast<float>(std::min(ax, bx) / storedW),
        static_cast<float>(std::min(ay, by) / storedH),
        static_cast<float>(std::max(ax, bx) / storedW),
        static_cast<float>(std::max(ay, by) / storedH));
    if (!ok) throw InputError("", "out of memory scaling the picture");

    // All pixels start as black padding, and the loop clears the mark where it copies one. Crop
    // and stretch cover the whole screen, so no mark remains.
    out.rgb.assign(3 * kPictureWidth * kPictureHeight, 0);
    out.padding.assign(kPictureWidth * kPictureHeight, 1);
    for (size_t v = 0; v < outH; ++v) {
        for (size_t u = 0; u < outW; ++u) {
            const auto [x, y] = storedPoint(orientation, u, v, scaledW, scaledH, size_t{1});
            const uint8_t* from = scaled.data() + (y * scaledW + x) * channels;
            const size_t to = (outY + v) * kPictureWidth + outX + u;
            std::memcpy(out.rgb.data() + 3 * to, from, 3);
            out.padding[to] = 0;
        }
    }
    return out;
}

unsigned jpegOrientation(std::span<const uint8_t> d) {
    if (d.size() < 4 || d[0] != 0xFF || d[1] != 0xD8) return 1;
    // The segments before the image data, each FF, a marker and a length
    // that counts itself; every step moves forward, so the walk ends.
    for (size_t at = 2; at + 4 <= d.size();) {
        if (d[at] != 0xFF) return 1;
        const uint8_t marker = d[at + 1];
        const size_t length = be16(d, at + 2);
        // Stops at the start of the scan (0xDA), at a length too short to count its own two bytes,
        // or at a segment that runs past the end.
        if (marker == 0xDA || length < 2 || at + 2 + length > d.size()) return 1;
        const std::span<const uint8_t> body = d.subspan(at + 4, length - 2);
        // Moves on before the test below, so `continue` goes to the next segment: one at 2 with
        // length 16 leads to 20.
        at += 2 + length;
        // 14 bytes are the 6 of the Exif mark and the 8 of the TIFF header, which makes the reads
        // up to u32(4) fit.
        if (marker != 0xE1 || body.size() < 14 || std::memcmp(body.data(), "Exif\0\0", 6) != 0)
            continue;
        // A TIFF header, then the first directory of 12-byte entries.
        const std::span<const uint8_t> tiff = body.subspan(6);
        const bool little = tiff[0] == 'I' && tiff[1] == 'I';
        if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
        // Reads in the byte order the TIFF header names, without a bounds check; the size tests
        // around the calls provide that.
        const auto u16 = [&](size_t i) {
            return static_cast<uint16_t>(little ? tiff[i] | tiff[i + 1] << 8
                                                : tiff[i] << 8 | tiff[i + 1]);
        };
        const auto u32 = [&](size_t i) {
            return little ? uint32_t{u16(i)} | uint32_t{u16(i + 2)} << 16
                          : uint32_t{u16(i)} << 16 | u16(i + 2);
        };
        // Counted from the TIFF header, not from the file's start. 64 bits keep the sums below
        // from wrapping.
        const uint64_t directory = u32(4);
        if (directory + 2 > tiff.size()) return 1;
        const size_t entries = u16(static_cast<size_t>(directory));
        for (size_t e = 0; e < entries; ++e) {
            // Entries follow a 2-byte count: with the directory at 8, they start at 10, 22, 34.
            const uint64_t place = directory + 2 + 12 * uint64_t{e};
            if (place + 12 > tiff.size()) return 1;
            const auto entry = static_cast<size_t>(place);
            // Tag 0x0112 is the orientation and type 3 a 16-bit number. Such a value fills the
            // first two bytes of the 4-byte value field in either byte order, so u16 is right for
            // both.
            if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {
                const unsigned value = u16(entry + 8);
                return value >= 1 && value <= 8 ? value : 1;
            }
        }
        // Only the first directory of the first Exif segment is searched.
        return 1;
    }
    return 1;
}

}  // namespace intro::authoring
