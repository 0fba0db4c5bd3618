// The driver: the intro from the DOS text screen to the end of the process.
#pragma once

#include <cstdint>

#include "machine/player.h"

namespace intro {

// Plays the whole intro. It ends the process through DOS (function 4Ch, return
// code 0) and never returns: on DOS the process ends there; the PC model hands
// the end to whoever drives the run.
[[noreturn]] void runIntro(Player& p);

// One frame: cycling, scroll step, band motion, band composition.
void runFrame(Player& p);

void loadNoteCount(Player& p);
void loadPicturePalette(Player& p);
void clearPicture(Player& p, uint8_t exitTransition);
void showBanner(Player& p);

}  // namespace intro
