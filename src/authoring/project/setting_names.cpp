#include "authoring/project/setting_names.h"

#include <iterator>

#include "image/layout.h"

namespace intro::authoring {

namespace {

constexpr NamedValue kEntryEffects[] = {
    {"none", 0}, {"fade-to-black", 1}, {"slide-right", 2}, {"slide-left", 3}};
constexpr NamedValue kTransitions[] = {
    {"instant", 0},        {"wipe-up", 1},         {"wipe-down", 2},         {"wipe-left", 3},
    {"wipe-right", 4},     {"rows-inward", 5},     {"rows-outward", 6},      {"columns-inward", 7},
    {"columns-outward", 8}, {"fade-in", 9},        {"fade-out", 10}};
static_assert(std::size(kEntryEffects) == layout::kEntryEffectCount);
static_assert(std::size(kTransitions) == layout::kTransitionCount);
static_assert(kTransitions[layout::kClosingFade].value == layout::kClosingFade);
constexpr NamedValue kMotions[] = {{"down", 0}, {"up", 1}, {"still", 4}};
constexpr NamedValue kDirections[] = {{"up", 0}, {"down", 1}, {"off", 2}};

}  // namespace

std::span<const NamedValue> entryEffectNames() { return kEntryEffects; }
std::span<const NamedValue> transitionNames() { return kTransitions; }
std::span<const NamedValue> showTransitionNames() {
    return std::span<const NamedValue>(kTransitions).first(std::size(kTransitions) - 1);
}
std::span<const NamedValue> motionNames() { return kMotions; }
std::span<const NamedValue> directionNames() { return kDirections; }

std::optional<uint8_t> valueOfName(std::span<const NamedValue> names, std::string_view name) {
    for (const NamedValue& n : names)
        if (n.name == name) return n.value;
    return std::nullopt;
}

std::optional<std::string_view> nameOfValue(std::span<const NamedValue> names, unsigned value) {
    for (const NamedValue& n : names)
        if (n.value == value) return n.name;
    return std::nullopt;
}

std::string nameList(std::span<const NamedValue> names) {
    std::string out;
    for (const NamedValue& n : names) {
        if (!out.empty()) out += ", ";
        out += n.name;
    }
    return out;
}

}  // namespace intro::authoring
