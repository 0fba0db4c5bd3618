#include "authoring/project_picture.h"

#include <algorithm>

#include "authoring/input_error.h"
#include "authoring/picture_export.h"
#include "authoring/picture_import.h"
#include "image/layout.h"

namespace intro::authoring {

namespace {

PictureBlock blockOf(const IntroImage& image) {
    PictureBlock block{};
    const auto bytes = image.bytes(kPictureBlockStart, kPictureBlockSize);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    return block;
}

}  // namespace

std::vector<std::string> loadPicture(const PictureInput& input, std::span<const uint8_t> bytes,
                                     const std::map<uint8_t, std::array<uint8_t, 3>>& palette,
                                     IntroImage& image) {
    PictureOptions options;
    options.dithering = input.dither ? 1.0f : 0.0f;
    for (const auto& [first, last] : input.reserved) {
        ReservedRange range{first, {}};
        for (unsigned entry = first; entry <= last; ++entry) {
            const auto given = palette.find(static_cast<uint8_t>(entry));
            const auto level = [&](size_t c) {
                const uint8_t v = given != palette.end()
                                      ? given->second[c]
                                      : image.u8(layout::kPicturePalette + 3 * entry + c);
                return static_cast<uint8_t>((v & 63) << 2 | (v & 63) >> 4);
            };
            range.colours.push_back({level(0), level(1), level(2)});
        }
        options.reserved.push_back(std::move(range));
    }
    const ImportedPicture picture = importPicture(bytes, options);
    std::copy(picture.block.begin(), picture.block.end(), image.bytes(kPictureBlockStart, kPictureBlockSize).begin());
    return picture.warnings;
}

std::vector<uint8_t> pictureToPng(const IntroImage& image) { return authoring::pictureToPng(blockOf(image)); }

}  // namespace intro::authoring
