// The handlers of the five command groups of the script. Each is given the
// byte after its group letter and reads the rest of its command itself.
#pragma once

#include <cstdint>

#include "machine/player.h"

namespace intro {

// The sub-letters of the groups, in the order of their handler tables.
inline constexpr const char kCycleLetters[] = "csdfl";
inline constexpr const char kPaletteLetters[] = "cr";
inline constexpr const char kTextLetters[] = "fdscigwlrtbmv";
inline constexpr const char kScreenLetters[] = "bw";

// C: palette-cycling slots.
void runCycleCommand(Player& p, uint8_t s);
// M: music on, off or restarted; `s` is the separator.
void runMusicCommand(Player& p, uint8_t s);
// P: palette entries.
void runPaletteCommand(Player& p, uint8_t s);
// T: the text scroller, its colours and the band.
void runTextCommand(Player& p, uint8_t s);
// S: screen blanking and pauses.
void runScreenCommand(Player& p, uint8_t s);

}  // namespace intro
