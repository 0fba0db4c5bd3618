// The effects played on the DOS text screen before graphics mode starts.
#pragma once

#include <array>

#include "image/layout.h"
#include "machine/player.h"

namespace intro {

using EntryEffect = void (*)(Player&);

// Indexed by entryEffect: 0 noEntryEffect, 1 fadeToBlack, 2 slideGlyphsRight,
// 3 slideGlyphsLeft.
const std::array<EntryEffect, layout::kEntryEffectCount>& entryEffectTable();

// Returns at once.
void noEntryEffect(Player& p);
// Eight passes, each moving every glyph of the text font one pixel right (or
// left) inside its cell; the eighth leaves every glyph blank. The font copy
// lives in BandWork.
void slideGlyphsRight(Player& p);
void slideGlyphsLeft(Player& p);

}  // namespace intro
