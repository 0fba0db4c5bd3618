/*
 * Warns where the intro's effects and the picture use the same palette entries. The picture's
 * pixels are counted by entry, entries shared on purpose are left out, and each colour use from
 * the script scan, then each [palette] override, is held against what remains. A use that meets no
 * counted pixel is passed over in silence, except a cycling range that nothing on the screen
 * displays.
 */
#include "authoring/project/colour_safety.h"

#include <algorithm>

#include "authoring/common/number_text.h"
#include "image/layout.h"

namespace intro::authoring {

using namespace layout;

namespace {

std::string pixels(size_t n) { return thousands(n) + (n == 1 ? " pixel" : " pixels"); }

}  // namespace

EntrySet effectEntries(const Manifest& m, const std::vector<ColourUse>& uses) {
    EntrySet held = entriesOf(uses);
    // Entry 0 is held even when no effect names it, since the screen shows it before the picture
    // opens.
    held.set(0);
    for (const auto& [entry, levels] : m.palette) held.set(entry);
    return held;
}

std::vector<std::string> colourNotes(const IntroImage& image,
                                     const std::array<uint8_t, 768>& ownPalette, const Manifest& m,
                                     const std::vector<ColourUse>& uses, const PlaceNames& names,
                                     const EntrySet& cycledOnPurpose) {
    std::array<size_t, 256> count{};
    for (size_t p = 0; p < kPictureWidth * kPictureHeight; ++p)
        ++count[image.u8(kPicturePixels + p)];
    EntrySet shared;
    if (m.picture) {
        // Naming a picture drops the exemption of 245 to 252: those entries are then reported
        // unless picture.reserved or cycledOnPurpose holds them.
        for (const auto& [first, last] : m.picture->reserved)
            for (unsigned e = first; e <= last; ++e) shared.set(e);
    } else {
        for (unsigned e = 245; e <= 252; ++e) shared.set(e);
    }
    shared |= cycledOnPurpose;
    // With the built-in picture, a range of 240 to 250 counts only the pixels of 240 to 244, as
    // 245 to 250 are shared.
    const auto pixelsIn = [&](const EntrySet& entries) {
        size_t n = 0;
        for (unsigned e = 0; e < 256; ++e)
            if (entries[e] && !shared[e]) n += count[e];
        return n;
    };
    const std::string hint = " (list them in picture.reserved if that is meant)";

    // Shared entries stay in this set, unlike in pixelsIn: a cycling range over them is visible
    // and must not be called idle.
    EntrySet shown;  // by a pixel or a text colour
    for (unsigned e = 0; e < 256; ++e) shown.set(e, count[e] > 0);
    for (const ColourUse& use : uses)
        if (use.kind == ColourUse::Kind::Text) shown |= use.entries;

    std::vector<std::string> notes;
    for (const ColourUse& use : uses) {
        if (use.kind == ColourUse::Kind::SetByScript) continue;  // repainting is what Pc is for
        // Without a command offset the use comes from the image's settings, so its place is a
        // manifest key and not a script line.
        const bool fromManifest = use.scriptOffset == ColourUse::kNoCommand;
        // A manifest slot whose direction in the built image is 2, which the colour scan treats as
        // off, gets no idle note. It falls through to the pixel count, which is 0 for such a
        // range, and so stays silent.
        if (use.kind == ColourUse::Kind::Cycling && (use.entries & shown).none() &&
            !(fromManifest && kCycleDirection.get(image, use.slot) == 2)) {
            // A region given for this slot changes the advice, as the author has already done what
            // the other hint proposes.
            const bool region = std::any_of(m.cycles.begin(), m.cycles.end(), [&](const CycleSetting& c) {
                return c.slot == use.slot && c.region.given();
            });
            notes.push_back((fromManifest ? names.manifestKey("cycle." + std::to_string(use.slot))
                                          : names.scriptCommand(use.scriptOffset)) +
                            ": note: cycling slot " + std::to_string(use.slot) + " turns " +
                            describeEntries(use.entries) + ", which no pixel of " + names.picture +
                            " and no text colour uses: it shows nothing" +
                            (region ? " (an indexed picture of 320 x 200 keeps its own palette: a region takes "
                                      "no ramp there)"
                                    : " (give it a region of the picture to animate: [[cycle]] region, mask, hue "
                                      "or lightness)"));
            continue;
        }
        const size_t n = pixelsIn(use.entries);
        if (n == 0) continue;
        const std::string entries = describeEntries(use.entries);
        if (use.kind == ColourUse::Kind::Text) {
            notes.push_back(names.scriptCommand(use.scriptOffset) + ": note: " + use.command +
                            " draws text in " + entries + ", which also colour " + pixels(n) +
                            " of " + names.picture +
                            ": there the text takes the picture's colours" + hint);
            continue;
        }
        const std::string place = use.scriptOffset == ColourUse::kNoCommand
                                      ? names.manifestKey("cycle." + std::to_string(use.slot))
                                      : names.scriptCommand(use.scriptOffset);
        const std::string who =
            use.scriptOffset == ColourUse::kNoCommand
                ? "cycling slot " + std::to_string(use.slot)
                : use.command + " sets cycling slot " + std::to_string(use.slot) + ", which";
        notes.push_back(place + ": note: " + who + " turns " + entries + ", which also colour " +
                        pixels(n) + " of " + names.picture + ": they will flash as it turns" +
                        hint);
    }
    // [palette] entries that repaint picture colours, one note for each key.
    std::vector<std::pair<std::string, EntrySet>> repainted;  // in the order of the entries
    for (const auto& [entry, levels] : m.palette) {
        // The comparison is with the picture's own levels, three bytes an entry, so entry 20 is
        // held against bytes 60 to 62. Restating the same levels changes nothing and gives no
        // note.
        const bool changes = levels[0] != ownPalette[3 * entry] ||
                             levels[1] != ownPalette[3 * entry + 1] ||
                             levels[2] != ownPalette[3 * entry + 2];
        if (!changes || shared[entry] || count[entry] == 0) continue;
        const std::string place = names.manifestKey("palette." + std::to_string(entry));
        // Keys that resolve to one place share one note, and new places are added at the end to
        // keep the order of the entries.
        auto it = std::find_if(repainted.begin(), repainted.end(),
                               [&](const auto& r) { return r.first == place; });
        if (it == repainted.end()) it = repainted.insert(repainted.end(), {place, EntrySet{}});
        it->second.set(entry);
    }
    for (const auto& [place, entries] : repainted) {
        const size_t n = pixelsIn(entries);
        notes.push_back(place + ": note: palette " + describeEntries(entries) + " replace" +
                        (entries.count() == 1 ? "s" : "") + " colours that " + pixels(n) + " of " +
                        names.picture + " use" + hint);
    }
    // A [palette] value for entry 0 silences this note, black or not, since the author has then
    // chosen the colour.
    const bool blackZero = ownPalette[0] == 0 && ownPalette[1] == 0 && ownPalette[2] == 0;
    if (!blackZero && !m.palette.count(0)) {
        notes.push_back(
            names.picture + ": note: entry 0 of its palette is [" + std::to_string(ownPalette[0]) +
            ", " + std::to_string(ownPalette[1]) + ", " + std::to_string(ownPalette[2]) +
            "], not black: the screen shows it before the picture opens and as the exit wipes "
            "clear it ([palette] 0 = [0, 0, 0] makes it black)");
    }
    return notes;
}

}  // namespace intro::authoring
