/*
 * Stands between a project's picture settings and the picture importer. loadPicture sorts the
 * palette entries the picture may not freely use into reserved, excluded and ramp entries, finds
 * colours for the first two, and copies the imported block into the image. Colours missing from
 * [palette] are read from the image before that copy. pictureToPng goes the other way, from the
 * image's block to a PNG.
 */
#include "authoring/project/picture.h"

#include <algorithm>

#include "authoring/common/input_error.h"
#include "authoring/picture/export.h"
#include "authoring/picture/import.h"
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

ImportedPicture loadPicture(const PictureInput& input, const DecodedPicture& decoded,
                            const std::map<uint8_t, std::array<uint8_t, 3>>& palette,
                            const EntrySet& held, IntroImage& image,
                            std::vector<PictureRamp> ramps, std::optional<RowTint> tint) {
    PictureOptions options;
    options.dithering = input.dither;
    options.fit = input.fit;
    const auto colourOf = [&](unsigned entry) -> Rgb8 {
        const auto given = palette.find(static_cast<uint8_t>(entry));
        // Entry 0 without a [palette] colour is black, whatever the image's palette holds.
        if (given == palette.end() && entry == 0) return {};
        const auto level = [&](size_t c) {
            const uint8_t v = given != palette.end() ? given->second[c]
                                                     : image.u8(layout::kPicturePalette + 3 * entry + c);
            // Widens 6 bits to 8 by repeating the top two bits at the bottom: 63 becomes 255, 32
            // becomes 130 and 0 stays 0. Dropping the two low bits gives the old level back.
            return static_cast<uint8_t>((v & 63) << 2 | (v & 63) >> 4);
        };
        return {level(0), level(1), level(2)};
    };
    // Entries as runs of the colours they hold.
    const auto runsOf = [&](const EntrySet& entries) {
        std::vector<ReservedRange> runs;
        for (unsigned entry = 0; entry < 256; ++entry) {
            if (!entries[entry]) continue;
            // Entries 16, 17 and 20 make a run of two at 16 and a run of one at 20. At entry 0 the
            // list is still empty, so entry - 1 is not looked up.
            if (runs.empty() || !entries[entry - 1]) runs.push_back({entry, {}});
            runs.back().colours.push_back(colourOf(entry));
        }
        return runs;
    };
    EntrySet reserved;  // the author's ranges may overlap
    for (const auto& [first, last] : input.reserved)
        for (unsigned entry = first; entry <= last; ++entry) reserved.set(entry);
    EntrySet ramped;
    for (const PictureRamp& ramp : ramps)
        for (unsigned entry = ramp.first; entry < ramp.first + ramp.count && entry < 256; ++entry) ramped.set(entry);
    // An entry goes to one group only: a ramp takes it before reserved, and reserved before held.
    options.reserved = runsOf(reserved & ~ramped);
    options.excluded = runsOf(held & ~reserved & ~ramped);
    // Moved only now, since `ramped` above is worked out from it.
    options.ramps = std::move(ramps);
    options.tint = tint;
    ImportedPicture picture = importPicture(decoded, options);
    // Done last, so an import that throws leaves the image as it was.
    std::copy(picture.block.begin(), picture.block.end(), image.bytes(kPictureBlockStart, kPictureBlockSize).begin());
    return picture;
}

std::vector<uint8_t> pictureToPng(const IntroImage& image) { return authoring::pictureToPng(blockOf(image)); }

}  // namespace intro::authoring
