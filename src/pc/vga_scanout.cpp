// Scan-out: the display as the current VGA state shows it, as 0xRRGGBB.
#include <algorithm>

#include "pc/vga.h"

namespace pc {

namespace {

constexpr int kGraphicsWidth = 320, kGraphicsHeight = 200;
constexpr int kTextWidth = 720, kTextHeight = 400;
constexpr int kColumns = 80, kCellWidth = 9;

// A 6-bit DAC level on an 8-bit scale, reaching 255 at 63.
constexpr uint32_t expand(uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); }

using Lut = std::array<uint32_t, 256>;

Lut dacColours(const std::array<uint8_t, 768>& dac, uint8_t pelMask) {
    Lut rgb;
    for (size_t i = 0; i < 256; ++i) {
        const size_t e = 3 * (i & pelMask);
        rgb[i] = expand(dac[e]) << 16 | expand(dac[e + 1]) << 8 | expand(dac[e + 2]);
    }
    return rgb;
}

// For each glyph row byte, a mask per dot (bit 7 leftmost): all ones where the
// dot is set. Lets a cell row be drawn as bg ^ ((fg ^ bg) & mask), branch-free.
struct DotMasks {
    uint32_t mask[256][8];
    constexpr DotMasks() : mask{} {
        for (int b = 0; b < 256; ++b)
            for (int x = 0; x < 8; ++x) mask[b][x] = (b >> (7 - x)) & 1 ? 0xFFFFFFFFu : 0u;
    }
};
constexpr DotMasks kDotMasks;

void shape(Frame& out, int width, int height) {
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
}

}  // namespace

void Vga::render(Frame& out, uint64_t refreshCount) const {
    const bool graphics = mode_ == 0x13;
    shape(out, graphics ? kGraphicsWidth : kTextWidth, graphics ? kGraphicsHeight : kTextHeight);
    if (screenOff()) {
        std::fill(out.pixels.begin(), out.pixels.end(), 0u);
        return;
    }
    if ((attributeIndex_ & 0x20) == 0) {
        // With the palette address source clear the attribute controller
        // shows only the overscan colour.
        const Lut rgb = dacColours(dac_, pelMask_);
        std::fill(out.pixels.begin(), out.pixels.end(), rgb[attribute_[0x11]]);
        return;
    }
    if (graphics)
        renderGraphics(out);
    else
        renderText(out, refreshCount);
}

void Vga::renderGraphics(Frame& out) const {
    // Chain-4 storage is linear, and so is an unchained 256-colour screen:
    // pixel n is plane n&3 at offset n>>2, index n either way.
    const Lut rgb = dacColours(dac_, pelMask_);
    uint32_t* dst = out.pixels.data();
    const uint8_t* src = memory_.data();
    for (size_t i = 0; i < static_cast<size_t>(kGraphicsWidth * kGraphicsHeight); ++i)
        dst[i] = rgb[src[i]];
}

void Vga::renderText(Frame& out, uint64_t refreshCount) const {
    const Lut rgb = dacColours(dac_, pelMask_);
    const uint8_t modeControl = attribute_[0x10];
    const bool blinkEnabled = (modeControl & 0x08) != 0;
    const bool lineGraphics = (modeControl & 0x04) != 0;
    // Blinking characters and the cursor each change state every 16 refreshes.
    const bool blinkHidden = blinkEnabled && (refreshCount & 16) != 0;
    const bool cursorShown = (refreshCount & 16) == 0;

    // The 16 text colours: attribute palette, colour plane enable and colour
    // select give the DAC entry.
    std::array<uint32_t, 16> colour;
    const uint8_t colourSelect = attribute_[0x14];
    for (unsigned c = 0; c < 16; ++c) {
        uint8_t entry = attribute_[c & attribute_[0x12]];
        if (modeControl & 0x80)
            entry = static_cast<uint8_t>((entry & 0x0F) | (colourSelect & 0x03) << 4);
        entry = static_cast<uint8_t>((entry & 0x3F) | (colourSelect & 0x0C) << 4);
        colour[c] = rgb[entry];
    }

    const int cellHeight = (crtc_[0x09] & 0x1F) + 1;
    const bool cursorEnabled = (crtc_[0x0A] & 0x20) == 0;
    const int cursorStart = crtc_[0x0A] & 0x1F, cursorEnd = crtc_[0x0B] & 0x1F;
    const int cursorLocation = crtc_[0x0E] << 8 | crtc_[0x0F];

    uint32_t fg[kColumns], bg[kColumns];
    uint8_t character[kColumns];
    uint32_t* line = out.pixels.data();
    for (int y0 = 0, row = 0; y0 < kTextHeight; y0 += cellHeight, ++row) {
        // One cell row's characters and colours, fetched once for all its lines.
        for (int col = 0; col < kColumns; ++col) {
            const size_t cell = 4 * (2 * static_cast<size_t>(row * kColumns + col));
            character[col] = memory_[cell];
            const uint8_t attr = memory_[cell + 1];
            bg[col] = colour[blinkEnabled ? (attr >> 4) & 7 : attr >> 4];
            fg[col] = blinkHidden && (attr & 0x80) ? bg[col] : colour[attr & 0x0F];
        }
        const int cursorColumn = cursorLocation - row * kColumns;
        const bool cursorRow =
            cursorEnabled && cursorShown && cursorColumn >= 0 && cursorColumn < kColumns;
        const int lines = std::min(cellHeight, kTextHeight - y0);
        for (int r = 0; r < lines; ++r, line += kTextWidth) {
            uint32_t* px = line;
            for (int col = 0; col < kColumns; ++col, px += kCellWidth) {
                const uint8_t ch = character[col];
                const uint8_t dots =
                    memory_[4 * (32 * static_cast<size_t>(ch) + static_cast<size_t>(r)) + 2];
                const uint32_t diff = fg[col] ^ bg[col];
                const uint32_t* mask = kDotMasks.mask[dots];
                for (int x = 0; x < 8; ++x) px[x] = bg[col] ^ (diff & mask[x]);
                // Box-drawing characters C0h-DFh carry their eighth dot into the ninth.
                const bool ninth = lineGraphics && (ch & 0xE0) == 0xC0 && (dots & 1);
                px[8] = ninth ? fg[col] : bg[col];
            }
            if (cursorRow && r >= cursorStart && r <= cursorEnd) {
                // The cursor shows in the cell's foreground colour, blinking or not.
                const size_t cell = 4 * (2 * static_cast<size_t>(row * kColumns + cursorColumn));
                const uint32_t c = colour[memory_[cell + 1] & 0x0F];
                std::fill(line + cursorColumn * kCellWidth, line + (cursorColumn + 1) * kCellWidth,
                          c);
            }
        }
    }
}

}  // namespace pc
