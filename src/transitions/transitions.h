// The picture transitions: the eleven ways of putting the PicturePixels onto
// the mode 13h screen (an instant copy, eight wipes and the two fades).
#pragma once

#include <array>

#include "image/layout.h"
#include "machine/player.h"

namespace intro {

using Transition = void (*)(Player&);

// Indexed by showTransition or exitTransition: 0 copyAtOnce, 1 to 8 the wipes
// below in order, 9 fadeInPicture, 10 fadeOutWithFrames.
const std::array<Transition, layout::kTransitionCount>& transitionTable();

// The whole picture in one copy behind a blanked display.
void copyAtOnce(Player& p);

// The wipes: each step copies its rows or columns, then runs one cycling pass
// and one retrace wait.
void wipeUp(Player& p);              // rows 199 to 0, each right to left
void wipeDown(Player& p);            // rows 0 to 199
void wipeLeft(Player& p);            // columns 319 to 0
void wipeRight(Player& p);           // columns 0 to 319
void wipeRowsInward(Player& p);      // rows k and 199 - k, meeting at 99 and 100
void wipeRowsOutward(Player& p);     // rows 99 - k and 100 + k
void wipeColumnsInward(Player& p);   // columns k and 319 - k, meeting at 159 and 160
void wipeColumnsOutward(Player& p);  // columns 159 - k and 160 + k

}  // namespace intro
