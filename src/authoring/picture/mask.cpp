#include "authoring/picture/mask.h"

#include <stb_image.h>

#include <memory>
#include <string>

#include "authoring/common/input_error.h"
#include "authoring/picture/block.h"
#include "authoring/picture/indexed.h"
#include "authoring/picture/ramps.h"

namespace intro::authoring {

std::vector<uint8_t> maskArea(std::span<const uint8_t> file, PictureFit fit) {
    if (file.size() > static_cast<size_t>(INT32_MAX)) throw InputError("", "the file is too large for a mask");
    const auto* data = reinterpret_cast<const stbi_uc*>(file.data());
    const int length = static_cast<int>(file.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        throw InputError("", "not a PNG, JPEG, BMP or GIF picture (" + std::string(stbi_failure_reason()) + ")");
    requirePictureLimits(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, length, &width, &height, &channels, 4), stbi_image_free);
    if (!pixels) throw InputError("", "damaged mask picture (" + std::string(stbi_failure_reason()) + ")");
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    std::vector<uint8_t> rgb(3 * w * h);
    for (size_t p = 0; p < w * h; ++p)  // transparent is black: not animated
        for (size_t c = 0; c < 3; ++c) rgb[3 * p + c] = static_cast<uint8_t>(pixels.get()[4 * p + c] * pixels.get()[4 * p + 3] / 255);
    if (w != kPictureWidth || h != kPictureHeight) rgb = fitPicture(rgb, w, h, 3, 1, fit).rgb;
    std::vector<uint8_t> area(kPictureWidth * kPictureHeight);
    for (size_t p = 0; p < area.size(); ++p)
        area[p] = lightnessOf(rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2]) >= 0.5;
    return area;
}

}  // namespace intro::authoring
