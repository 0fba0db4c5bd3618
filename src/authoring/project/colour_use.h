// The palette entries an intro's effects use besides the picture, and where
// each use comes from: the colours the script draws its text in (Tc, Ti,
// Tg), the entries its palette command Pc sets, and the ranges the cycling
// slots turn. The script is followed as the player's reader follows it, its
// settings kept into a second pass as when it restarts, and a cycling
// slot's range counts wherever the slot is on between two characters.
#pragma once

#include <bitset>
#include <cstddef>
#include <string>
#include <vector>

#include "image/intro_image.h"

namespace intro::authoring {

using EntrySet = std::bitset<256>;

struct ColourUse {
    enum class Kind { Text, SetByScript, Cycling };
    Kind kind = Kind::Text;
    EntrySet entries;
    // The command's "[" in the script; kNoCommand for a cycling slot as the
    // image holds it (the manifest's [[cycle]] or the built-in slot 0).
    size_t scriptOffset = kNoCommand;
    std::string command;  // as the reader takes it: "Ti 1,16"
    unsigned slot = 0;    // of a cycling use

    static constexpr size_t kNoCommand = static_cast<size_t>(-1);
};

std::vector<ColourUse> effectColours(const IntroImage& image);

// Every entry of the uses.
EntrySet entriesOf(const std::vector<ColourUse>& uses);

// "entry 14", "entries 16 to 47", "entries 2, 3 and 9 to 14".
std::string describeEntries(const EntrySet& entries);

}  // namespace intro::authoring
