// A picture of what the display shows, in two forms.
//
// `pixels` is the picture as the eye sees it, 0xRRGGBB row-major: 320 x 200 in
// mode 13h, 720 x 400 in text mode. It is always exact.
//
// Beside it, the picture in the display's own terms, for exports that keep
// the colours as numbers:
// - mode 13h: `indices`, the 320 x 200 colour numbers of the pixels (row
//   major), and `colours`, the 256 colours they were shown through;
// - text mode: `cells`, the 80 x 25 characters and attributes, and `colours`,
//   the 16 text colours.
// A colour is 0xRRGGBB as shown (the screen-off bit makes every one black).
// `indexedExact` says whether that form gives the picture: it is false when
// the colours (the DAC, the pel mask, the screen-off bit, the attribute
// registers), the mode, or a text cell changed while the visible lines were
// drawn. Glyph shapes, the cursor and blinking are not part of it.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

struct TextCell {
    uint8_t character = 0;
    uint8_t attribute = 0;
    friend bool operator==(const TextCell&, const TextCell&) = default;
};

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels{};

    bool textMode = false;
    std::vector<uint8_t> indices{};   // mode 13h
    std::vector<TextCell> cells{};    // text mode
    std::vector<uint32_t> colours{};  // 256 in mode 13h, 16 in text mode
    bool indexedExact = false;
};

}  // namespace pc
