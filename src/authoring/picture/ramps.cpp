/*
 * Measures the hue, lightness and luma of RGB colours, then uses them to assign pixels to ramps
 * and to sort a ramp's colours. Pixel selection tests area, lightness and hue in turn, and sorting
 * shares the same hue function, so both agree on which colours are grey. Nothing is kept between
 * calls.
 */
#include "authoring/picture/ramps.h"

#include <algorithm>
#include <numeric>

namespace intro::authoring {

namespace {

// Levels this close count as a grey: their hue is noise.
constexpr int kGreyChroma = 8;

bool within(double v, const ColourBand& band) {
    if (band.low <= band.high) return v >= band.low && v <= band.high;
    return v >= band.low || v <= band.high;  // wraps through 0
}

double luma(const uint8_t* c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; }

}  // namespace

double lightnessOf(uint8_t r, uint8_t g, uint8_t b) {
    const int high = std::max({r, g, b}), low = std::min({r, g, b});
    return (high + low) / 510.0;
}

std::optional<double> hueOf(uint8_t r, uint8_t g, uint8_t b) {
    const int high = std::max({r, g, b}), low = std::min({r, g, b});
    const double chroma = high - low;
    // This also keeps a chroma of zero from reaching the divisions below.
    if (chroma < kGreyChroma) return std::nullopt;
    double h = 0;
    // Red as the highest level can give a negative angle: (255, 0, 64) gives -64 / 255 * 60, about
    // -15, returned as about 345.
    if (high == r) h = (g - b) / chroma;
    else if (high == g) h = 2 + (b - r) / chroma;
    else h = 4 + (r - g) / chroma;
    h *= 60;
    return h < 0 ? h + 360 : h;
}

std::vector<uint8_t> rampOfPixels(std::span<const uint8_t> rgb, size_t pixelCount,
                                  std::span<const PictureRamp> ramps,
                                  std::span<const uint8_t> taken) {
    std::vector<uint8_t> out(pixelCount, 0);
    for (size_t p = 0; p < pixelCount; ++p) {
        if (!taken.empty() && taken[p]) continue;
        const uint8_t* c = &rgb[3 * p];
        // The result holds k + 1 in a byte with 0 meaning none, so ramps past the 255th cannot be
        // represented and are not tried.
        for (size_t k = 0; k < ramps.size() && k < 255; ++k) {
            const PictureRamp& ramp = ramps[k];
            if (!ramp.area.empty() && (p >= ramp.area.size() || !ramp.area[p])) continue;
            if (ramp.lightness && !within(lightnessOf(c[0], c[1], c[2]), *ramp.lightness)) continue;
            if (ramp.hue) {
                const std::optional<double> h = hueOf(c[0], c[1], c[2]);
                if (!h || !within(*h, *ramp.hue)) continue;
            }
            out[p] = static_cast<uint8_t>(k + 1);
            break;
        }
    }
    return out;
}

std::vector<size_t> rampOrder(std::span<const uint8_t> colours, RampOrder order) {
    std::vector<size_t> index(colours.size() / 3);
    std::iota(index.begin(), index.end(), size_t{0});
    const auto key = [&](size_t i) {
        const uint8_t* c = &colours[3 * i];
        const std::optional<double> h = order == RampOrder::Hue ? hueOf(c[0], c[1], c[2]) : std::nullopt;
        // Greys get -1, below every real hue, and so come first. In lightness order every colour
        // gets -1, which leaves luma to decide.
        return std::make_pair(h.value_or(-1.0), luma(c));
    };
    std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    return index;
}

}  // namespace intro::authoring
