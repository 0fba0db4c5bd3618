/*
 * Carries a picture between the image and the importer or the PNG writer. loadPicture first works
 * out which palette entries the importer must keep to and which it must avoid, with their colours,
 * then imports the file and copies the resulting block over the image's. Those colours come from
 * the image as it was before the import.
 */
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

ImportedPicture loadPicture(const PictureInput& input, std::span<const uint8_t> bytes,
                            const std::map<uint8_t, std::array<uint8_t, 3>>& palette,
                            const EntrySet& held, IntroImage& image) {
    PictureOptions options;
    options.dithering = input.dither;
    options.fit = input.fit;
    const auto colourOf = [&](unsigned entry) -> Rgb8 {
        const auto given = palette.find(static_cast<uint8_t>(entry));
        // Entry 0 gets the default colour unless the manifest gives one, whatever the image's
        // palette holds.
        if (given == palette.end() && entry == 0) return {};
        const auto level = [&](size_t c) {
            const uint8_t v = given != palette.end() ? given->second[c]
                                                     : image.u8(layout::kPicturePalette + 3 * entry + c);
            // Widens a 6-bit level to 8 bits by repeating its top bits, so 63 becomes 255 and 32
            // becomes 130.
            return static_cast<uint8_t>((v & 63) << 2 | (v & 63) >> 4);
        };
        return {level(0), level(1), level(2)};
    };
    EntrySet reserved;
    for (const auto& [first, last] : input.reserved) {
        ReservedRange range{first, {}};
        // The counter is wider than a byte, so a range ending at 255 still terminates.
        for (unsigned entry = first; entry <= last; ++entry) {
            range.colours.push_back(colourOf(entry));
            reserved.set(entry);
        }
        options.reserved.push_back(std::move(range));
    }
    // The held entries the author has not reserved, run by run.
    const EntrySet excluded = held & ~reserved;
    for (unsigned entry = 0; entry < 256; ++entry) {
        if (!excluded[entry]) continue;
        // Entries 4, 5 and 9 make two runs, 4 to 5 and 9. The empty test comes first, so entry 0
        // never looks at entry -1.
        if (options.excluded.empty() || !excluded[entry - 1]) options.excluded.push_back({entry, {}});
        options.excluded.back().colours.push_back(colourOf(entry));
    }
    ImportedPicture picture = importPicture(bytes, options);
    std::copy(picture.block.begin(), picture.block.end(), image.bytes(kPictureBlockStart, kPictureBlockSize).begin());
    return picture;
}

std::vector<uint8_t> pictureToPng(const IntroImage& image) { return authoring::pictureToPng(blockOf(image)); }

}  // namespace intro::authoring
