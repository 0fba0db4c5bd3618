// The palette fades: all 256 DAC entries one level per step toward black or
// toward the picture palette, 64 steps per fade, paced by the retrace. Every
// step goes through PaletteWork, so every fade overwrites the colour list
// that shares its leading bytes.
#pragma once

#include "machine/player.h"

namespace intro {

// One step toward black: every non-zero component is lowered by 1.
void fadeToBlackStep(Player& p);
// 64 steps toward black, back to back.
void fadeToBlack(Player& p);
// 64 steps toward black with one p.runFrame(p) between consecutive steps.
void fadeOutWithFrames(Player& p);

// One step toward the PicturePalette: every component that differs from its
// target is raised by 1.
void fadeInStep(Player& p);
// Black palette, the whole picture onto the screen, then 64 fade-in steps.
void fadeInPicture(Player& p);

}  // namespace intro
