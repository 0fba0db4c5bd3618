// The colour map of the glyph cell, built from a colour pattern and the
// colour list (the head of PaletteWork).
#pragma once

#include <cstdint>

#include "machine/player.h"

namespace intro {

// ColourMap[i] = colour list[ColourPattern n [i]] for all 256 entries. A
// pattern number above 8 is taken modulo 9.
void buildColourMap(Player& p, uint16_t pattern);

}  // namespace intro
