// The built-in palette, as an author picks colours from it: the sixteen text
// colours by name (the PC's own: 15 white, 14 yellow, ...), the ramps and
// ranges the built-in picture keeps for the effects, and the rest. As a
// table for the console, a web page of swatches and a swatch picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/frame.h"

namespace intro::authoring {

struct PaletteRow {
    unsigned entry = 0;
    std::array<uint8_t, 3> levels{};  // 6-bit, as the DAC holds them
    std::string use;                  // "white", "gold ramp for text gradients", ...
};

std::vector<PaletteRow> defaultPaletteRows();

// 0xRRGGBB as the display shows the levels.
uint32_t shownColour(const PaletteRow& row);

// One line a row; `swatches` puts a block of the colour at the end of each
// (24-bit terminal colours, for a terminal).
std::string paletteTableText(const std::vector<PaletteRow>& rows, bool swatches);

// A page of every entry as a swatch with its number, the named colours first.
std::string paletteSheetHtml(const std::vector<PaletteRow>& rows);

// A picture of the 256 entries, 16 a row, each a swatch with its number.
pc::Frame paletteSheetPicture(const std::vector<PaletteRow>& rows);

}  // namespace intro::authoring
