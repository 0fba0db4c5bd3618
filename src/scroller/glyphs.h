// Font settings, glyph drawing and the per-frame shift of the scroll buffer.
#pragma once

#include "machine/player.h"

namespace intro {

// Derives bandGlyphHeight, glyphTable, glyphOffset and rowMoveWords from
// fontSlot, doubleHeight and speed.
void applyFontSettings(Player& p);

// One frame of the scroller: draws the next glyph when 8 pixels have gone by,
// then shifts the scroll buffer left by `speed` pixels.
void scrollStep(Player& p);

}  // namespace intro
