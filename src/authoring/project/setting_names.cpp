/*
 * Pairs the words a manifest uses with the numbers an image stores, and looks them up in both
 * directions. The accessors hand out spans over tables that last as long as the program, and
 * valueOfName, nameOfValue and nameList work on whichever span they are given. Opening and closing
 * transitions are two lists drawn from one table. The static_asserts tie the tables to the
 * layout's limits, so a change on one side alone stops the build.
 */
#include "authoring/project/setting_names.h"

#include <iterator>
#include <vector>

#include "image/layout.h"

namespace intro::authoring {

namespace {

constexpr NamedValue kEntryEffects[] = {
    {"none", 0}, {"fade-to-black", 1}, {"slide-right", 2}, {"slide-left", 3}};
// The closing fade runs frames while the text still scrolls: it can only end
// the intro.
enum class TransitionUse { Both, Exit };
// A transition's name and number, with whether it may also open the picture.
struct Transition {
    NamedValue named;
    TransitionUse use;
};
constexpr Transition kTransitions[] = {
    {{"instant", 0}, TransitionUse::Both},         {{"wipe-up", 1}, TransitionUse::Both},
    {{"wipe-down", 2}, TransitionUse::Both},       {{"wipe-left", 3}, TransitionUse::Both},
    {{"wipe-right", 4}, TransitionUse::Both},      {{"rows-inward", 5}, TransitionUse::Both},
    {{"rows-outward", 6}, TransitionUse::Both},    {{"columns-inward", 7}, TransitionUse::Both},
    {{"columns-outward", 8}, TransitionUse::Both}, {{"fade-in", 9}, TransitionUse::Both},
    {{"fade-out", 10}, TransitionUse::Exit}};
static_assert(std::size(kEntryEffects) == layout::kEntryEffectCount);
static_assert(std::size(kTransitions) == layout::kTransitionCount);
// The image check lets the picture open with every transition before the closing fade.
static_assert([] {
    // Checks both ways: an exit-only transition must lie above kLastShowTransition, and one for
    // both uses must not.
    for (const Transition& t : kTransitions)
        if ((t.use == TransitionUse::Exit) != (t.named.value > layout::kLastShowTransition)) return false;
    return true;
}());

std::vector<NamedValue> transitionsFor(bool opening) {
    std::vector<NamedValue> names;
    // Opening leaves out the exit-only transitions, closing keeps them all; the table's order is
    // kept.
    for (const Transition& t : kTransitions)
        if (!opening || t.use == TransitionUse::Both) names.push_back(t.named);
    return names;
}
// The numbers are not positions in the table ("still" is 4), so look them up and never index by
// them. "up" is 1 here but 0 among the directions, so a name has to be looked up in its own span.
constexpr NamedValue kMotions[] = {{"down", 0}, {"up", 1}, {"still", 4}};
constexpr NamedValue kDirections[] = {{"up", 0}, {"down", 1}, {"off", 2}};

}  // namespace

std::span<const NamedValue> entryEffectNames() { return kEntryEffects; }
std::span<const NamedValue> showTransitionNames() {
    // Static because the span only points at the names: a local vector would be gone when the
    // caller reads them. It is built on the first call.
    static const std::vector<NamedValue> names = transitionsFor(true);
    return names;
}
std::span<const NamedValue> exitTransitionNames() {
    static const std::vector<NamedValue> names = transitionsFor(false);
    return names;
}
std::span<const NamedValue> motionNames() { return kMotions; }
std::span<const NamedValue> directionNames() { return kDirections; }

// The match is exact, capitals included. An unknown name gives nullopt, which stays distinct from
// the valid value 0.
std::optional<uint8_t> valueOfName(std::span<const NamedValue> names, std::string_view name) {
    for (const NamedValue& n : names)
        if (n.name == name) return n.value;
    return std::nullopt;
}

// Takes the value as unsigned so that 256 finds no name instead of wrapping round to 0.
std::optional<std::string_view> nameOfValue(std::span<const NamedValue> names, unsigned value) {
    for (const NamedValue& n : names)
        if (n.value == value) return n.name;
    return std::nullopt;
}

std::string nameList(std::span<const NamedValue> names) {
    std::string out;
    for (const NamedValue& n : names) {
        // The comma goes before every name but the first, giving "up, down, off"; an empty span
        // gives an empty string.
        if (!out.empty()) out += ", ";
        out += n.name;
    }
    return out;
}

}  // namespace intro::authoring
