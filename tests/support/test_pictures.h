// Pictures made by the tests: colours painted pixel by pixel, and JPEG and
// PNG files of them, written by stb_image_write.
#pragma once

#include <stb_image_write.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace test_pictures {

struct Colour {
    uint8_t r = 0, g = 0, b = 0;
};

// w x h, three bytes a pixel: `paint(x, y)` gives each pixel's colour.
template <class Paint>
std::vector<uint8_t> painted(size_t w, size_t h, Paint paint) {
    std::vector<uint8_t> rgb(3 * w * h);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            const auto c = paint(x, y);
            rgb[3 * (y * w + x)] = c.r;
            rgb[3 * (y * w + x) + 1] = c.g;
            rgb[3 * (y * w + x) + 2] = c.b;
        }
    return rgb;
}

inline std::vector<uint8_t> jpeg(const std::vector<uint8_t>& rgb, size_t w, size_t h,
                                 int quality = 95) {
    std::vector<uint8_t> out;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* o = static_cast<std::vector<uint8_t>*>(context);
            o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, static_cast<int>(w), static_cast<int>(h), 3, rgb.data(), quality);
    return out;
}

inline std::vector<uint8_t> png(const std::vector<uint8_t>& rgb, size_t w, size_t h) {
    std::vector<uint8_t> out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* o = static_cast<std::vector<uint8_t>*>(context);
            o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, static_cast<int>(w), static_cast<int>(h), 3, rgb.data(), static_cast<int>(3 * w));
    return out;
}

// A photo-like picture: smooth gradients in every colour, with fine detail.
inline std::vector<uint8_t> photo(size_t w, size_t h) {
    return painted(w, h, [&](size_t x, size_t y) {
        const double u = double(x) / double(w), v = double(y) / double(h);
        const auto level = [](double t) {
            return static_cast<uint8_t>(t < 0 ? 0 : t > 1 ? 255 : t * 255);
        };
        const double ripple = (x / 7 + y / 5) % 2 ? 0.08 : 0.0;
        return Colour{level(0.15 + 0.8 * u + ripple), level(0.25 + 0.6 * v),
                      level(0.9 - 0.7 * u * v + ripple)};
    });
}

}  // namespace test_pictures
