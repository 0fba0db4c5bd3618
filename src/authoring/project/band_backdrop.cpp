/*
 * Works out which picture rows the moving or still band can cover and blends them toward the
 * backdrop colour. readBackdrop parses the two keys, and backdropRows reads the band's settings
 * and script from the image, so both must be in place before it is called. tintKeptPicture then
 * rewrites the image's pixels, which the picture must already have filled.
 */
#include "authoring/project/band_backdrop.h"

#include <algorithm>
#include <cmath>

#include "authoring/common/input_error.h"
#include "authoring/picture/tint.h"
#include "image/layout.h"
#include "image/script_walk.h"

namespace intro::authoring {

using namespace layout;

namespace {

// The band's height in screen rows: 11,152 bytes of 320, the last row in part.
constexpr size_t kBandScreenRows = 35;
// Compared with both the image's motion setting and the parameter of Tw; every other value counts
// as moving.
constexpr uint8_t kStill = 4;

// Where the script moves the band or its limits.
class BandScan : public script::ScriptVisitor {
   public:
    bool moves = false;
    // Lowest and highest as row numbers, so lowestTop is the topmost row on the screen. Empty when
    // the script has no such command.
    std::optional<unsigned> lowestTop, highestBottom;

    // Collects extremes over the whole script and takes no account of when a command runs, so the
    // rows cover every state the script can set.
    size_t command(const script::ScriptCommand& c) override {
        if (!c.known || !c.complete || c.tokens.empty()) return script::kNone;
        const unsigned v = c.tokens[0].value;
        const std::string name = c.name();
        if (name == "Tw" && v != kStill) moves = true;
        if (name == "Tt") lowestTop = std::min(lowestTop.value_or(v), v);
        if (name == "Tb") highestBottom = std::max(highestBottom.value_or(v), v);
        return script::kNone;
    }
};

}  // namespace

// A key that is missing keeps Backdrop's default: a colour alone blends by 0.5, a strength alone
// goes toward black.
std::optional<Backdrop> readBackdrop(const toml::node* amount, const toml::node* colour) {
    if (!amount && !colour) return std::nullopt;
    Backdrop b;
    if (amount) {
        const std::optional<double> v = amount->is_number() ? amount->value<double>() : std::nullopt;
        const toml::source_region& s = amount->source();
        if (!v || *v < 0 || *v > 1)
            throw InputError(linePlace(s.begin.line, s.begin.column),
                             "'band.backdrop' is a strength from 0 (none) to 1 (the rows all backdrop_colour)");
        b.amount = static_cast<float>(*v);
    }
    if (colour) b.colour = readColourValue(*colour, "band.backdrop_colour");
    return b;
}

RowTint backdropRows(const Backdrop& backdrop, const IntroImage& image) {
    BandScan scan;
    script::PatternCounts counts{};
    for (size_t i = 0; i < counts.size(); ++i) counts[i] = kPatternColourCounts.get(image, i);
    script::walkScript(image.bytes(kScriptText, kScriptTextSize), counts, scan);
    const size_t y = kBandY.get(image);
    size_t first = y, last = y;
    // The limits matter only to a band that moves. For example, with band.y 80, limits 20 and 150
    // and a Tt of 10 in the script, the rows run from 10 up to 150 + 35 = 185.
    if (scan.moves || kMotion.get(image) != kStill) {
        first = std::min<size_t>(y, std::min<size_t>(kTopLimit.get(image), scan.lowestTop.value_or(kTopLimit.get(image))));
        last = std::max<size_t>(y, std::max<size_t>(kBottomLimit.get(image),
                                                    scan.highestBottom.value_or(kBottomLimit.get(image))));
    }
    // Widens 6-bit levels to 8 by repeating the top two bits at the bottom, so 63 becomes 255, 32
    // becomes 130 and 0 stays 0.
    const auto level = [](uint8_t v) { return static_cast<uint8_t>((v & 63) << 2 | (v & 63) >> 4); };
    RowTint tint;
    tint.firstRow = std::min(first, kPictureHeight);
    // One past the last row, cut off at the picture's bottom edge.
    tint.endRow = std::min(last + kBandScreenRows, kPictureHeight);
    tint.amount = backdrop.amount;
    tint.colour = {level(backdrop.colour[0]), level(backdrop.colour[1]), level(backdrop.colour[2])};
    return tint;
}

void tintKeptPicture(IntroImage& image, const RowTint& tint, const EntrySet& avoid) {
    const auto pixels = image.bytes(kPicturePixels, kPictureWidth * kPictureHeight);
    // Gathered from the whole picture, not just the tinted rows, to give the nearest-colour search
    // more entries to choose from.
    EntrySet usable;
    for (const uint8_t e : pixels) usable.set(e);
    tintIndexedRows(image.bytes(kPicturePalette, 768), pixels, tint, usable & ~avoid);
}

// endRow is exclusive, hence the - 1: a still band at 80 has endRow 115 and is reported as rows 80
// to 114.
std::string backdropNote(const Backdrop& backdrop, const RowTint& tint, const std::string& picture) {
    return "the band's backdrop blends rows " + std::to_string(tint.firstRow) + " to " +
           std::to_string(tint.endRow - 1) + " of " + picture + " " +
           std::to_string(std::lround(backdrop.amount * 100)) + "% toward [" + std::to_string(backdrop.colour[0]) +
           ", " + std::to_string(backdrop.colour[1]) + ", " + std::to_string(backdrop.colour[2]) + "]";
}

}  // namespace intro::authoring
