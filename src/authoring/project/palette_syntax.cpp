/*
 * Reads the colours of a manifest's [palette] into 6-bit levels for each entry. readPaletteTable
 * splits a key into its first and last entry, then has colourOf read a single colour or
 * rangeColours fill a range, which calls colourOf for each stop of a ramp. Text colours carry
 * 8-bit levels and are reduced; arrays carry 6-bit levels and are refused outside 0 to 63, never
 * scaled. Whatever cannot be used is thrown as an InputError with its line and column, so no
 * partly filled table is returned.
 */
#include "authoring/project/palette_syntax.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "authoring/common/input_error.h"

namespace intro::authoring {

namespace {

std::string placeOf(const toml::source_region& s) {
    return linePlace(s.begin.line, s.begin.column);
}
std::string placeOf(const toml::node& n) { return placeOf(n.source()); }

// Worded to follow both "must be" and "is" in the messages below.
constexpr const char* kForms =
    "[red, green, blue] in 6-bit levels 0 to 63, \"#rrggbb\" or \"rgb(red, green, blue)\" in "
    "8-bit levels";

// "17" or "200-231": the first and last entry.
std::pair<unsigned, unsigned> entriesOfKey(const std::string& key, const std::string& place) {
    const auto number = [&](const std::string& digits) -> unsigned {
        // The order matters: std::stoul runs only on one to three digits, so it can neither throw
        // nor overflow. "007" passes as 7, while "256", "+5" and an empty key are refused.
        if (digits.empty() || digits.size() > 3 ||
            digits.find_first_not_of("0123456789") != std::string::npos || std::stoul(digits) > 255)
            throw InputError(place,
                             "palette keys are entries 0 to 255 or ranges such as 200-231, "
                             "not '" +
                                 key + "'");
        return static_cast<unsigned>(std::stoul(digits));
    };
    // Splits at the first dash: "200-231" gives 200 and 231, "1-2-3" leaves "2-3", which number()
    // refuses, and "-5" leaves an empty first part, refused too.
    const size_t dash = key.find('-');
    if (dash == std::string::npos) {
        const unsigned e = number(key);
        return {e, e};
    }
    const unsigned first = number(key.substr(0, dash)), last = number(key.substr(dash + 1));
    // Equal ends are allowed: "5-5" is the single entry 5.
    if (last < first)
        throw InputError(place, "the range " + key + " runs from its first entry up to its last");
    return {first, last};
}

std::optional<unsigned> hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Levels up to 255 come out as 63 at most, which keeps PaletteLevels in its range.
PaletteLevels fromEightBit(unsigned r, unsigned g, unsigned b) {
    return {static_cast<uint8_t>(r >> 2), static_cast<uint8_t>(g >> 2),
            static_cast<uint8_t>(b >> 2)};
}

// "#rrggbb" or "rgb(r, g, b)".
PaletteLevels colourOfText(const std::string& text, const std::string& what,
                           const std::string& place) {
    if (text.size() == 7 && text[0] == '#') {
        unsigned v[6];
        for (size_t i = 0; i < 6; ++i) {
            const auto d = hexDigit(text[i + 1]);
            if (!d)
                throw InputError(place, "'" + what + "': '" + text + "' is not a colour #rrggbb");
            v[i] = *d;
        }
        // Each pair of digits makes one level: "#ff8000" gives 255, 128 and 0, stored as 63, 32
        // and 0.
        return fromEightBit(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
    }
    if (text.starts_with("rgb(") && text.ends_with(')')) {
        unsigned v[3];
        // The first character after "rgb(".
        size_t at = 4;
        for (size_t i = 0; i < 3; ++i) {
            while (at < text.size() && text[at] == ' ') ++at;
            size_t end = at;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
            // As in entriesOfKey, the length is tested before std::stoul sees the digits. A minus
            // sign is no digit, so it leaves end == at and is refused.
            if (end == at || end - at > 3 || std::stoul(text.substr(at, end - at)) > 255)
                throw InputError(place, "'" + what + "': '" + text +
                                            "' is not rgb(red, green, blue) with levels 0 to 255");
            v[i] = static_cast<unsigned>(std::stoul(text.substr(at, end - at)));
            at = end;
            while (at < text.size() && text[at] == ' ') ++at;
            // A comma must follow the first two levels and a closing bracket the third; spaces may
            // stand on either side of a number.
            if (at >= text.size() || text[at] != (i < 2 ? ',' : ')'))
                throw InputError(place, "'" + what + "': '" + text +
                                            "' is not rgb(red, green, blue) with levels 0 to 255");
            ++at;
        }
        return fromEightBit(v[0], v[1], v[2]);
    }
    throw InputError(place, "'" + what + "' is " + kForms + ", not '" + text + "'");
}

// This tells a colour from a ramp: [63, 0, 0] is one colour, while three strings in a list are
// three stops. A list with a float in it is no colour either.
bool isLevelArray(const toml::node& n) {
    const auto* a = n.as_array();
    return a && a->size() == 3 && a->is_homogeneous(toml::node_type::integer);
}

PaletteLevels colourOf(const toml::node& n, const std::string& what) {
    if (const auto* s = n.as_string()) return colourOfText(s->get(), what, placeOf(n));
    // Has to come before the array is read: only a list of exactly three integers lets the
    // pointers below be followed unchecked.
    if (!isLevelArray(n)) throw InputError(placeOf(n), "'" + what + "' must be " + kForms);
    const toml::array& a = *n.as_array();
    int64_t v[3];
    for (size_t i = 0; i < 3; ++i) v[i] = a.get(i)->as_integer()->get();
    // True when the author seems to have written 8-bit levels; the refusal then offers the same
    // colour in forms that are accepted. [255, 128, 0] fails at 255 and is answered with "#ff8000"
    // and "rgb(255, 128, 0)", while [300, 0, 0] gets the plain reason.
    const bool eightBit =
        v[0] <= 255 && v[1] <= 255 && v[2] <= 255 && v[0] >= 0 && v[1] >= 0 && v[2] >= 0;
    for (size_t i = 0; i < 3; ++i) {
        if (v[i] >= 0 && v[i] <= 63) continue;
        std::string reason =
            "'" + what + "' levels are 6-bit, 0 to 63, as the VGA's DAC holds them";
        if (eightBit) {
            // Room for '#', six digits and the terminating zero; eightBit holds each level to two
            // digits.
            char hex[8];
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x", unsigned(v[0]), unsigned(v[1]),
                          unsigned(v[2]));
            reason += "; for 8-bit levels write \"" + std::string(hex) + "\" or \"rgb(" +
                      std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " +
                      std::to_string(v[2]) + ")\"";
        }
        // Points at the first level out of range, not at the whole array.
        throw InputError(placeOf(*a.get(i)), reason);
    }
    return {static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2])};
}

// The colours of a range: one colour, or a ramp through two or more.
std::vector<PaletteLevels> rangeColours(const toml::node& value, const std::string& what,
                                        size_t count) {
    const auto* list = value.as_array();
    // A single colour, as text or as three levels, fills the whole range.
    if (!list || isLevelArray(value))
        return std::vector<PaletteLevels>(count, colourOf(value, what));
    // Besides refusing an empty or one-colour list, this keeps stops.size() - 2 below from
    // wrapping around.
    if (list->size() < 2)
        throw InputError(placeOf(value), "'" + what + "' is one colour or a ramp of two or more: " +
                                             "[\"#000040\", \"#ffffff\"]");
    std::vector<PaletteLevels> stops;
    for (const toml::node& stop : *list) stops.push_back(colourOf(stop, what));
    std::vector<PaletteLevels> out;
    for (size_t i = 0; i < count; ++i) {
        // Entry i stands at `at` along the stops: the first entry on the
        // first stop, the last on the last.
        const double at =
            count == 1 ? 0.0 : double(i) * double(stops.size() - 1) / double(count - 1);
        // On the last entry `at` equals stops.size() - 1; holding k one lower makes f 1, which
        // gives the last stop without reading past it.
        const size_t k = std::min(static_cast<size_t>(at), stops.size() - 2);
        const double f = at - double(k);
        PaletteLevels c{};
        // Blends the two stops around the entry. For 200-231 from "#000040" (0, 0, 16) to
        // "#ffffff" (63, 63, 63), entry 201 has f = 1/31 and becomes 2, 2, 18. The difference is
        // taken in int, so a falling ramp works as well.
        for (size_t ch = 0; ch < 3; ++ch)
            c[ch] = static_cast<uint8_t>(
                std::lround(stops[k][ch] + (stops[k + 1][ch] - stops[k][ch]) * f));
        out.push_back(c);
    }
    return out;
}

}  // namespace

PaletteLevels readColourValue(const toml::node& value, const std::string& what) { return colourOf(value, what); }

PaletteTable readPaletteTable(const toml::table& table) {
    PaletteTable out;
    for (const auto& [key, value] : table) {
        const std::string name(key.str());
        const std::string place = placeOf(key.source());
        const auto [first, last] = entriesOfKey(name, place);
        const std::string what = "palette." + name;
        // A single entry goes straight to colourOf, so a ramp given for one entry is refused.
        const std::vector<PaletteLevels> colours =
            first == last ? std::vector<PaletteLevels>{colourOf(value, what)}
                          : rangeColours(value, what, last - first + 1);
        // `e` is wider than a byte so that the loop can pass 255 and end.
        for (unsigned e = first; e <= last; ++e) {
            const auto entry = static_cast<uint8_t>(e);
            // TOML itself refuses a repeated key, but "17" and "10-20", or "16" and "016", are
            // different keys that meet in one entry. `places` remembers which key came first for
            // the message.
            if (const auto before = out.places.find(entry); before != out.places.end())
                throw InputError(place, "palette entry " + std::to_string(e) + " is given twice (" +
                                            before->second + " and here)");
            out.entries[entry] = colours[e - first];
            out.places[entry] = place;
        }
    }
    return out;
}

}  // namespace intro::authoring
