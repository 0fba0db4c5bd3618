// The parts of an image the player only reads: the constant tables, the
// start-up choices, the song, the script, the font slots, the fonts, the
// picture's palette and the banner. The picture's pixels are only ever
// cleared, at exit. A write that lands inside the image but in the wrong
// field shows here, where a sanitizer sees nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "image/intro_image.h"
#include "image/layout.h"

namespace testing_damage {

struct ReadOnlyPart {
    const char* name;
    size_t start;
    size_t end;
};

namespace detail {
using namespace intro::layout;
inline constexpr ReadOnlyPart kReadOnlyParts[] = {
    {"the tables, register lists and start-up choices", kSemitoneRatios.offset, kStartupReserved},
    {"the song", kSong, kSong + kSongHeaderSize + kMaxNoteEvents* kNoteEventSize},
    {"ScriptText", kScriptText, kScriptText + kScriptTextSize},
    {"the font slots and row moves", kFontSlotHeights.offset, intro::kFontBankStart},
    {"the FontBank", intro::kFontBankStart, intro::kPictureBlockStart},
    {"the picture header and palette", kPictureHeader, kPicturePixels},
};
}  // namespace detail

// The first read-only part of `after` that differs from `before`, or empty.
inline std::string changedReadOnlyPart(const intro::IntroImage& before,
                                       const intro::IntroImage& after) {
    for (const ReadOnlyPart& part : detail::kReadOnlyParts)
        if (!std::equal(before.blocks.begin() + part.start, before.blocks.begin() + part.end,
                        after.blocks.begin() + part.start))
            return part.name;
    if (before.exitBanner != after.exitBanner) return "the ExitBanner";
    const auto pixels = [](const intro::IntroImage& image) {
        return image.bytes(intro::layout::kPicturePixels, intro::layout::kPicturePixelCount);
    };
    const auto was = pixels(before), is = pixels(after);
    if (!std::equal(was.begin(), was.end(), is.begin()) &&
        !std::all_of(is.begin(), is.end(), [](uint8_t b) { return b == 0; }))
        return "PicturePixels (changed, not cleared)";
    return {};
}

}  // namespace testing_damage
