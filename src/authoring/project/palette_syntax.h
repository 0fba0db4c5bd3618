// The [palette] table of a manifest: colours for single entries, ranges and
// ramps, in the forms authors have at hand.
//
//   16 = [63, 0, 0]                         # 6-bit levels 0-63, as the DAC holds them
//   17 = "#ff8000"                          # 8-bit levels in hex, as colour pickers give them
//   18 = "rgb(255, 128, 0)"                 # 8-bit levels in decimal
//   240-243 = "#ffffff"                     # one colour over a range
//   200-231 = ["#000040", "#ffffff"]        # a ramp from the first entry's colour to the last's
//   100-135 = ["#ff0000", "#ffff00", "#00ff00", "#0000ff"]   # a ramp through each colour in turn
//
// 8-bit levels become 6-bit by dropping their two low bits, as picture
// palettes do; a ramp runs between its colours in 6-bit levels, rounded.
#pragma once

#include <toml++/toml.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace intro::authoring {

using PaletteLevels = std::array<uint8_t, 3>;  // red, green, blue, 0 to 63

struct PaletteTable {
    std::map<uint8_t, PaletteLevels> entries;
    std::map<uint8_t, std::string> places;  // the line and column of the key that set each entry
};

// Throws InputError at the line and column of a key or value it cannot use,
// and for an entry that two keys give.
PaletteTable readPaletteTable(const toml::table& table);

// One colour in any of the forms above; `what` names the key in messages.
PaletteLevels readColourValue(const toml::node& value, const std::string& what);

}  // namespace intro::authoring
