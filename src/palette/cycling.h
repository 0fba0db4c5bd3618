// Palette cycling: up to sixteen ranges of DAC entries rotating in place, each
// at its own rate and in its own direction, driven by the CycleTable.
#pragma once

#include "machine/player.h"

namespace intro {

// One pass over the sixteen cycling slots, opened by a retrace wait.
void cyclePalettes(Player& p);

// One step of a slot moving colours toward lower entries (direction 1): the
// triple at `first` wraps around to `last`. The slot index is taken modulo 16.
void rotateSlotDown(Player& p, unsigned slot);

// One step of a slot moving colours toward higher entries (direction 0, or any
// value but 1 and 2): the triple at `last` wraps around to `first`.
void rotateSlotUp(Player& p, unsigned slot);

}  // namespace intro
