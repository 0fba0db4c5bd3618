// The band that carries the text over the picture: its bounce and its
// composition onto the screen.
#pragma once

#include <cstdint>

#include "machine/player.h"

namespace intro {

// Moves the band by at most one row, turning at its limits.
void moveBand(Player& p);

// Lays the visible text over the picture rows under the band, inside the clip
// window and outside the mask colours, and copies the band to the screen
// after a retrace wait.
void composeBand(Player& p);

// True when `colour` is one of the eight maskColours.
bool isMaskColour(const Player& p, uint8_t colour);

}  // namespace intro
