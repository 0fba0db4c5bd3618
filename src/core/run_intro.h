// The driver: the intro from the DOS text screen to the end of the process.
#pragma once

#include <cstdint>

#include "machine/player.h"

namespace intro {

// Plays the whole intro. It ends the process through DOS (function 4Ch, return
// code 0), which the machine turns into pc::ProcessEnded; it never returns
// normally.
[[noreturn]] void runIntro(Player& p);

// One frame: cycling, scroll step, band motion, band composition.
void runFrame(Player& p);

void loadNoteCount(Player& p);
void loadPicturePalette(Player& p);
void clearPicture(Player& p, uint8_t exitTransition);
void showBanner(Player& p);

}  // namespace intro
