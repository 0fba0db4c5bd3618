/*
 * Turns the region keys of one [[cycle]] table into a CycleRegion, refusing a value of the wrong
 * type or out of range at its own place in the manifest. Each key is optional, and an absent one
 * leaves its field as CycleRegion sets it up. The check that colours and order have a region to
 * shape comes last, because it needs all the region keys read. A table with none of these keys
 * gives a region whose given() is false, which placeCycleRamps passes over.
 */
#include "authoring/project/cycle_region_keys.h"

#include <string>

#include "authoring/common/input_error.h"
#include "authoring/project/file_kind.h"

namespace intro::authoring {

namespace {

std::string placeOf(const toml::node& node) {
    const toml::source_region& s = node.source();
    return linePlace(s.begin.line, s.begin.column);
}

// [low, high] of numbers from `lowest` to `highest`.
ColourBand bandOf(const toml::node& node, const char* key, double lowest, double highest) {
    // One wording serves both errors below; the upper bound tells degrees from lightness.
    const std::string what = std::string("'cycle.") + key + "' is [low, high], numbers from " +
                             (highest > 1 ? "0 to 360 (degrees)" : "0 to 1");
    const auto* list = node.as_array();
    if (!list || list->size() != 2) throw InputError(placeOf(node), what);
    double v[2] = {};
    for (size_t i = 0; i < 2; ++i) {
        // Whole numbers are taken too, so 180 reads as 180.0. The two values are not compared with
        // each other, which lets a hue band of [330, 30] through to wrap.
        const std::optional<double> d = list->get(i)->is_number() ? list->get(i)->value<double>() : std::nullopt;
        if (!d || *d < lowest || *d > highest) throw InputError(placeOf(*list->get(i)), what);
        v[i] = *d;
    }
    return {v[0], v[1]};
}

}  // namespace

CycleRegion readCycleRegion(const toml::table& table, const std::string& directory) {
    CycleRegion r;
    if (const toml::node* n = table.get("region")) {
        const char* what = "'cycle.region' is [x0, y0, x1, y1]: screen pixels, x1 up to 320 and y1 up to 200 "
                           "the column and row after the last";
        const auto* list = n->as_array();
        if (!list || list->size() != 4) throw InputError(placeOf(*n), what);
        std::array<uint16_t, 4> v{};
        for (size_t i = 0; i < 4; ++i) {
            const auto* x = list->get(i)->as_integer();
            // Even positions are x and odd ones y. The range is tested before the cast to
            // uint16_t, which would cut a larger number short.
            const int64_t high = i % 2 == 0 ? 320 : 200;
            if (!x || x->get() < 0 || x->get() > high) throw InputError(placeOf(*list->get(i)), what);
            v[i] = static_cast<uint16_t>(x->get());
        }
        // An x0 of 320 passes the range test above but is refused here, as no x1 can lie past it.
        if (v[2] <= v[0] || v[3] <= v[1])
            throw InputError(placeOf(*n), "'cycle.region' holds no pixel: x1 must be past x0 and y1 past y0");
        r.rect = v;
    }
    if (const toml::node* n = table.get("mask")) {
        if (!n->as_string()) throw InputError(placeOf(*n), "'cycle.mask' must be a file name in quotes");
        // Only the name is joined here; the picture itself is read later, in pictureRamps.
        r.mask = fileInFolder(directory, n->as_string()->get());
    }
    if (const toml::node* n = table.get("hue")) r.hue = bandOf(*n, "hue", 0, 360);
    if (const toml::node* n = table.get("lightness")) r.lightness = bandOf(*n, "lightness", 0, 1);
    if (const toml::node* n = table.get("colours")) {
        const auto* v = n->as_integer();
        // The upper limit matches the longest run freeRun can find, since it leaves out entry 0.
        if (!v || v->get() < 2 || v->get() > 255)
            throw InputError(placeOf(*n), "'cycle.colours' is the ramp's number of entries, 2 to 255");
        r.colours = static_cast<unsigned>(v->get());
    }
    if (const toml::node* n = table.get("order")) {
        const auto* text = n->as_string();
        if (!text || (text->get() != "lightness" && text->get() != "hue"))
            throw InputError(placeOf(*n), "'cycle.order' is \"lightness\" (dark to light) or \"hue\"");
        r.order = text->get() == "hue" ? RampOrder::Hue : RampOrder::Lightness;
    }
    // When both keys are present, the message points at colours.
    if (!r.given() && (table.get("colours") || table.get("order")))
        throw InputError(placeOf(*(table.get("colours") ? table.get("colours") : table.get("order"))),
                         "'cycle.colours' and 'cycle.order' shape the ramp of a region: give region, mask, hue "
                         "or lightness");
    return r;
}

}  // namespace intro::authoring
