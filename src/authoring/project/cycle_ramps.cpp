/*
 * Gives each [[cycle]] region its run of palette entries, hands the runs to the picture reduction
 * and reports what came back. placeCycleRamps goes first: it writes each slot's first and last
 * into the image and returns the ramps, which pictureRamps turns into areas and rampNotes later
 * matches by index with the reduced picture's results. The same list, in the same order, has to
 * serve both. Each ramp points at its CycleSetting inside the manifest, so the manifest's cycles
 * must stay in place while the ramps are in use.
 */
#include "authoring/project/cycle_ramps.h"

#include "authoring/project/colour_safety.h"
#include "authoring/project/colour_use.h"
#include "authoring/common/input_error.h"
#include "authoring/common/number_text.h"
#include "authoring/picture/mask.h"
#include "authoring/project/build.h"
#include "authoring/project/inputs.h"
#include "image/layout.h"

namespace intro::authoring {

using namespace layout;

namespace {

// The place a message points at, looked up under a key such as "cycle.3" for slot 3; empty when
// the manifest recorded none.
std::string placeOf(const Manifest& m, const CycleSetting& c) {
    const auto at = m.places.find("cycle." + std::to_string(c.slot));
    return at == m.places.end() ? "" : at->second;
}

// The highest run of `count` entries, none of them 0 or in `taken`.
std::optional<unsigned> freeRun(const EntrySet& taken, unsigned count) {
    // The walk goes down from 255 and stops as soon as the run is long enough, so e is then its
    // lowest entry: with nothing taken and a count of 16, the run fills at 240 and the ramp is 240
    // to 255. Ending at 1 keeps entry 0 out, which makes 255 the longest run there can be.
    unsigned run = 0;
    for (unsigned e = 255; e >= 1; --e) {
        run = taken[e] ? 0 : run + 1;
        if (run == count) return e;
    }
    return std::nullopt;
}

std::string pixels(size_t n) { return thousands(n) + (n == 1 ? " pixel" : " pixels"); }

}  // namespace

std::vector<CycleRamp> placeCycleRamps(const Manifest& m, const std::string& manifestName, IntroImage& image,
                                       std::vector<std::string>& notes) {
    std::vector<CycleRamp> ramps;
    // The entries the effects use, the regions' own slots apart.
    IntroImage others = image;
    // Indexed by slot number here, not by palette entry.
    EntrySet slots;
    for (const CycleSetting& c : m.cycles) {
        if (!c.region.given()) continue;
        if (slots[c.slot])
            throw InputError(placeOf(m, c), "cycle slot " + std::to_string(c.slot) +
                                                " names a region twice; a slot turns one ramp");
        slots.set(c.slot);
        // Direction 2 turns the slot off in the copy, so the range it holds now, about to be
        // replaced, does not count as taken. The real image is left alone here.
        kCycleDirection.set(others, c.slot, 2);
    }
    EntrySet taken = effectEntries(m, effectColours(others));
    // Ramps with first or last given are placed in the first pass and those free to move in the
    // second, so a search never lands on a fixed ramp that comes later in the manifest. The
    // returned ramps follow this order, not the manifest's.
    for (const bool placed : {true, false}) {
        for (const CycleSetting& c : m.cycles) {
            if (!c.region.given() || (c.first || c.last) != placed) continue;
            const std::string slot = "cycle slot " + std::to_string(c.slot);
            unsigned count = c.region.colours.value_or(kDefaultRampColours);
            if (c.first && c.last) {
                // Tested before the span is worked out, since that subtraction is unsigned and
                // would wrap.
                if (*c.last < *c.first)
                    throw InputError(placeOf(m, c), "the ramp of " + slot + " runs from first up to last, "
                                                    "within entries 0 to 255");
                // Both ends count, so 32 to 47 holds 16 entries. The span replaces the default
                // count, and colours, if given, must agree with it.
                const unsigned span = unsigned{*c.last} - *c.first + 1;
                if (c.region.colours && *c.region.colours != span)
                    throw InputError(placeOf(m, c), slot + " gives colours = " + std::to_string(count) +
                                                        " but first to last holds " + std::to_string(span));
                count = span;
            }
            // With only last given, the ramp ends there: last = 20 and 16 entries start at 5. A
            // last of 9 has only 10 entries to offer, and is refused before the subtraction below
            // can wrap.
            if (!c.first && c.last && *c.last + 1u < count)
                throw InputError(placeOf(m, c), "the ramp of " + slot + " would start below entry 0 (" +
                                                    std::to_string(count) + " entries up to " +
                                                    std::to_string(*c.last) + ")");
            std::optional<unsigned> first = c.first  ? std::optional<unsigned>(*c.first)
                                            : c.last ? std::optional<unsigned>(*c.last + 1u - count)
                                                     : freeRun(taken, count);
            if (!first)
                throw InputError(placeOf(m, c), "no run of " + std::to_string(count) + " entries is left free for "
                                                "the ramp of " + slot + " (give fewer colours, or first)");
            // A first of 240 with 16 entries just fits; 241 is refused. This also keeps the bitset
            // positions and the uint8_t casts below in range.
            if (*first + count > 256)
                throw InputError(placeOf(m, c), "the ramp of " + slot + " passes entry 255 (" +
                                                    std::to_string(count) + " entries from " +
                                                    std::to_string(*first) + ")");
            EntrySet entries;
            for (unsigned e = *first; e < *first + count; ++e) entries.set(e);
            // Only a ramp with a given end can overlap, as freeRun steps round the taken entries.
            // The overlap is allowed and gets a note.
            if ((entries & taken).any()) {
                const std::string place = placeOf(m, c);
                notes.push_back(manifestName + (place.empty() ? "" : ": " + place) + ": note: the ramp of " + slot +
                                " takes " + describeEntries(entries & taken) +
                                ", which other effects also use (entry 0, [palette], the script's colours or "
                                "another slot's range): they will turn with the ramp");
            }
            // Added after the overlap test, which would otherwise report the ramp against itself.
            // Later ramps then see these entries as used.
            taken |= entries;
            kCycleFirst.set(image, c.slot, static_cast<uint8_t>(*first));
            kCycleLast.set(image, c.slot, static_cast<uint8_t>(*first + count - 1));
            if (!c.direction) kCycleDirection.set(image, c.slot, 0);
            ramps.push_back({&c, *first, count});
        }
    }
    return ramps;
}

EntrySet rampEntries(const std::vector<CycleRamp>& ramps) {
    EntrySet entries;
    for (const CycleRamp& r : ramps)
        for (unsigned e = r.first; e < r.first + r.count && e < 256; ++e) entries.set(e);
    return entries;
}

std::vector<PictureRamp> pictureRamps(const Manifest& m, const InputSource& inputs,
                                      const std::vector<CycleRamp>& ramps) {
    std::vector<PictureRamp> out;
    for (const CycleRamp& ramp : ramps) {
        const CycleRegion& region = ramp.cycle->region;
        // The area stays empty for a region told by hue or lightness alone; a mask or a rectangle
        // fills it below.
        PictureRamp p{ramp.first, ramp.count, region.order, {}, region.hue, region.lightness};
        if (region.mask) {
            try {
                p.area = maskArea(inputs.picture(m, projectInput(m, *region.mask)),
                                  m.picture ? m.picture->fit : PictureFit::Crop);
            } catch (const InputError& e) {
                // Thrown again with the mask's file name in front, so that the message says which
                // picture failed.
                throw ProjectError(*region.mask + ": " + e.what());
            }
        }
        if (region.rect) {
            const auto [x0, y0, x1, y1] = *region.rect;
            // Without a mask the area starts full, so clearing what lies outside leaves the
            // rectangle; with one, the same loop leaves the pixels that both accept. With y0 = 120
            // and y1 = 200, rows 120 to 199 are kept.
            if (p.area.empty()) p.area.assign(kPictureWidth * kPictureHeight, 1);
            for (size_t y = 0; y < kPictureHeight; ++y)
                for (size_t x = 0; x < kPictureWidth; ++x)
                    if (x < x0 || x >= x1 || y < y0 || y >= y1) p.area[y * kPictureWidth + x] = 0;
        }
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<std::string> rampNotes(const Manifest& m, const std::string& manifestName,
                                   const std::vector<CycleRamp>& ramps, const ImportedPicture& picture,
                                   IntroImage& image) {
    std::vector<std::string> notes;
    if (picture.ramps.size() != ramps.size()) return notes;  // kept its own palette
    const std::string name = m.picture->file;
    for (size_t k = 0; k < ramps.size(); ++k) {
        const CycleSetting& c = *ramps[k].cycle;
        const RampUse& use = picture.ramps[k];
        const std::string place = placeOf(m, c);
        const std::string lead = manifestName + (place.empty() ? "" : ": " + place) + ": note: cycling slot " +
                                 std::to_string(c.slot);
        // placeCycleRamps has already given the slot its range, so it must be turned off here:
        // left on, it would turn colours that the rest of the picture now uses.
        if (use.pixels == 0) {
            kCycleDirection.set(image, c.slot, 2);
            notes.push_back(lead + ": its region holds no pixel of " + name +
                            ", so the slot is turned off and its entries go to the rest of the picture");
            continue;
        }
        notes.push_back(lead + " turns a ramp of " + std::to_string(ramps[k].count) + " entries (" +
                        std::to_string(ramps[k].first) + " to " + std::to_string(ramps[k].first + ramps[k].count - 1) +
                        ") over " + pixels(use.pixels) + " of " + name + "; " + std::to_string(picture.entriesLeft) +
                        " entries are left for the rest of the picture");
        // This comes on top of the note above, so one ramp can get both.
        if (use.shades < 3)
            notes.push_back(lead + ": its ramp holds " + std::to_string(use.shades) +
                            (use.shades == 1 ? " shade" : " shades") +
                            ", too few to show motion (give it more colours, or a region of more shades)");
    }
    return notes;
}

}  // namespace intro::authoring
