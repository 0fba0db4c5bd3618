// The names authors use for the image's numbered choices: the entry effects,
// the transitions, the band's motion and the cycling directions. A manifest
// may give each by name or by number; extract writes the name where the
// number has one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace intro::authoring {

struct NamedValue {
    std::string_view name;
    uint8_t value;
};

// Entry effects 0 to 3: "none", "fade-to-black", "slide-right", "slide-left".
std::span<const NamedValue> entryEffectNames();
// The transitions that can open the picture ("instant", "wipe-up", ...
// "fade-in"), and those that can end the intro: each of them, and the
// closing fade "fade-out".
std::span<const NamedValue> showTransitionNames();
std::span<const NamedValue> exitTransitionNames();
// Band motion: "down" 0, "up" 1, "still" 4.
std::span<const NamedValue> motionNames();
// Cycling direction: "up" 0 (towards higher entries), "down" 1, "off" 2.
std::span<const NamedValue> directionNames();

std::optional<uint8_t> valueOfName(std::span<const NamedValue> names, std::string_view name);
// The name of a value, if it has one; the first name wins.
std::optional<std::string_view> nameOfValue(std::span<const NamedValue> names, unsigned value);
// "none, fade-to-black, slide-right, slide-left"
std::string nameList(std::span<const NamedValue> names);

}  // namespace intro::authoring
