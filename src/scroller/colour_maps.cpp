#include "scroller/colour_maps.h"

#include "image/layout.h"

namespace intro {

using namespace layout;

void buildColourMap(Player& p, uint16_t pattern) {
    // The table holds DataArea offsets; the accessors keep any offset an image
    // stores there inside the image. A pattern entry is a byte, so the colour
    // list index stays inside PaletteWork.
    const size_t block = kColourPatternTable.get(p.image, pattern);
    for (size_t i = 0; i < kColourMapSize; ++i) {
        const uint8_t index = p.image.u8(block + i);
        p.image.setU8(kColourMap + i, p.image.u8(kPaletteWork + index));
    }
}

}  // namespace intro
