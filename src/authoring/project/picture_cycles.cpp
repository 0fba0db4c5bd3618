/*
 * Gives the colour ranges that came with a picture to the cycling slots the manifest leaves free,
 * and tells the author what became of them. It lists the free slots, gathers the entries the
 * effects rely on, then pairs ranges with slots in order until either runs out. The notes come out
 * as a summary, then a warning for each overlap, then the count of ranges left over. The returned
 * set covers only ranges that got a slot.
 */
#include "authoring/project/picture_cycles.h"

#include <algorithm>

#include "image/layout.h"

namespace intro::authoring {

using namespace layout;

EntrySet putPictureCycles(const Manifest& m, const ImportedPicture& picture, const std::vector<ColourUse>& uses,
                          IntroImage& image, std::vector<std::string>& notes) {
    EntrySet turned;
    // Leaves before m.picture is followed; a picture with ranges needs a manifest that has its
    // picture set.
    if (picture.cycles.empty()) return turned;
    const std::string name = m.picture->file + ": note: ";
    std::vector<unsigned> slots;
    // The list rises by slot number: with one [[cycle]] table for slot 0, the first range goes to
    // slot 1.
    for (unsigned s = 0; s < kCycleSlots; ++s)
        if (std::none_of(m.cycles.begin(), m.cycles.end(), [&](const CycleSetting& c) { return c.slot == s; }))
            slots.push_back(s);

    EntrySet held;  // the entries the effects hold, cycling apart
    held.set(0);
    for (const auto& [entry, levels] : m.palette) held.set(entry);
    for (const auto& [first, last] : m.picture->reserved)
        for (unsigned e = first; e <= last; ++e) held.set(e);
    for (const ColourUse& use : uses)
        if (use.kind == ColourUse::Kind::Text) held |= use.entries;

    // May be 0 when the manifest names every slot; then nothing is written and only the last note
    // is added.
    const size_t placed = std::min(slots.size(), picture.cycles.size());
    // The overlap notes are added while the slots are filled, but the summary belongs ahead of
    // them. This remembers its spot, after any notes the caller already had.
    const auto summaryAt = static_cast<std::ptrdiff_t>(notes.size());
    for (size_t i = 0; i < placed; ++i) {
        const PictureCycle& c = picture.cycles[i];
        const unsigned slot = slots[i];
        kCycleFirst.set(image, slot, c.first);
        kCycleLast.set(image, slot, c.last);
        kCycleDelay.set(image, slot, c.delay);
        kCycleDirection.set(image, slot, c.direction);
        EntrySet entries;
        for (unsigned e = c.first; e <= c.last; ++e) entries.set(e);
        turned |= entries;
        // An overlap earns a note and no refusal: the range has already been written to its slot.
        if ((entries & held).any())
            notes.push_back(name + "its colour range " + std::to_string(i + 1) + " (slot " + std::to_string(slot) +
                            ") turns " + describeEntries(entries & held) +
                            ", which the effects also use (entry 0, [palette], picture.reserved or the script's "
                            "text colours): they will turn with it");
    }
    std::string taken;
    // Ranges 16 to 31 and 32 to 47 in slots 1 and 2 read "1 (16 to 31), 2 (32 to 47)"; direction 2
    // adds ", off".
    for (size_t i = 0; i < placed; ++i) {
        const PictureCycle& c = picture.cycles[i];
        taken += (i ? ", " : "") + std::to_string(slots[i]) + " (" + std::to_string(c.first) + " to " +
                 std::to_string(c.last) + (c.direction == 2 ? ", off" : "") + ")";
    }
    if (placed > 0)
        notes.insert(notes.begin() + summaryAt,
                     name + "its " + std::to_string(picture.cycles.size()) +
                         (picture.cycles.size() == 1 ? " colour range cycles" : " colour ranges cycle") +
                         " in slot" + (placed == 1 ? " " : "s ") + taken);
    // With five ranges and three free slots this says that 2 of 5 find none. The slots the
    // manifest takes are counted as those missing from `slots`, so two tables naming the same slot
    // count once.
    if (placed < picture.cycles.size())
        notes.push_back(name + std::to_string(picture.cycles.size() - placed) + " of its " +
                        std::to_string(picture.cycles.size()) + " colour ranges find no slot: an image has " +
                        std::to_string(kCycleSlots) + " cycling slots" +
                        (slots.size() < kCycleSlots ? " and the manifest's [[cycle]] tables take " +
                                                          std::to_string(kCycleSlots - slots.size())
                                                    : std::string()));
    return turned;
}

}  // namespace intro::authoring
