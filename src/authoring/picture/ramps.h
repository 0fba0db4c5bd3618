// Ramps of a picture's own: the pixels a cycling slot animates (a region of
// the screen, a mask, a band of hue or lightness) reduced into a run of
// palette entries of their own, ordered so that the slot's turning moves
// light along them. The rest of the picture keeps to the other entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace intro::authoring {

enum class RampOrder { Lightness, Hue };

// An inclusive band of a colour measure: hue in degrees (a band whose low
// end is above its high end wraps through 0, as [330, 30] for reds),
// lightness from 0 to 1.
struct ColourBand {
    double low = 0, high = 0;
};

struct PictureRamp {
    unsigned first = 0;  // entries first to first + count - 1
    unsigned count = 0;
    RampOrder order = RampOrder::Lightness;
    // 320 x 200, one a pixel: 1 where the ramp may take the pixel (its
    // rectangle and mask); empty: everywhere.
    std::vector<uint8_t> area;
    std::optional<ColourBand> hue, lightness;
};

// What a ramp took of the picture.
struct RampUse {
    size_t pixels = 0;  // pixels it colours
    size_t shades = 0;  // distinct colours among its entries
};

// HSL lightness, (max + min) / 2, from 0 to 1, as colour pickers show it.
double lightnessOf(uint8_t r, uint8_t g, uint8_t b);
// HSL hue in degrees, 0 up to 360; nothing for a grey (its levels within
// a few steps of one another), which has no hue.
std::optional<double> hueOf(uint8_t r, uint8_t g, uint8_t b);

// For each of `pixelCount` pixels of `rgb` (three bytes a pixel), the ramp
// that takes it: 0 none, k the k-th ramp (from 1). A pixel goes to the
// first ramp that selects it; those `taken` marks (not 0) go to none.
std::vector<uint8_t> rampOfPixels(std::span<const uint8_t> rgb, size_t pixelCount,
                                  std::span<const PictureRamp> ramps,
                                  std::span<const uint8_t> taken = {});

// The order of `colours` (three bytes each) along a ramp: dark to light by
// luma, or by hue (greys first), ties by luma. Gives the colours' indices.
std::vector<size_t> rampOrder(std::span<const uint8_t> colours, RampOrder order);

}  // namespace intro::authoring
