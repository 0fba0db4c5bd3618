/*
 * Measures the palette entries, script bytes, song notes and font slots a finished image takes up
 * and joins them into one line. The image is only read, so the counts are right only once
 * everything has been written to it.
 */
#include "authoring/project/budget.h"

#include "authoring/common/number_text.h"
#include "authoring/project/file_kind.h"
#include "authoring/script/text.h"
#include "authoring/song/builder.h"
#include "image/layout.h"

namespace intro::authoring {

using namespace layout;

std::string buildBudget(const IntroImage& image, const EntrySet& reserved,
                        const std::map<unsigned, std::string>& fonts) {
    EntrySet used;
    for (size_t p = 0; p < kPictureWidth * kPictureHeight; ++p)
        used.set(image.u8(kPicturePixels + p));
    // Reserved entries the picture also uses count as used, so the three figures add up to 256:
    // 206 used and 60 reserved, 10 of them shared, give 50 reserved and 0 free.
    const EntrySet held = reserved & ~used;
    const size_t free = 256 - used.count() - held.count();
    std::string line = "palette " + std::to_string(used.count()) + " used by the picture, " +
                       std::to_string(held.count()) + " reserved, " + std::to_string(free) +
                       " free";

    const auto script = image.bytes(kScriptText, kScriptTextSize);
    const size_t marker = findEndMarker(script);
    // A result equal to the size means there is no marker, and the whole area counts. Otherwise
    // its 5 bytes are included: a marker at 407 gives 412.
    const size_t bytes = marker == script.size() ? script.size() : marker + 5;
    line += "; script " + thousands(bytes) + " of " + thousands(kScriptCapacity) + " bytes";
    line += "; song " + thousands(kSongNoteCount.get(image)) + " of " + thousands(kMaxSongNotes) +
            " notes";

    line += "; fonts: ";
    if (fonts.empty()) line += "ROM only (4 custom slots free)";
    for (auto it = fonts.begin(); it != fonts.end(); ++it) {
        if (it != fonts.begin()) line += ", ";
        line += "slot " + std::to_string(it->first) + " " + std::string(fileNameOf(it->second));
    }
    // With no fonts the free slots have been given above, and with all four taken there is nothing
    // to add.
    if (!fonts.empty() && fonts.size() < 4)
        line += " (" + std::to_string(4 - fonts.size()) + (fonts.size() == 3 ? " slot free)" : " slots free)");
    return line;
}

}  // namespace intro::authoring
