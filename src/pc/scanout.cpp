#include "pc/scanout.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

constexpr int kGraphicsWidth = 320, kGraphicsHeight = 200;
constexpr int kTextWidth = 720, kTextHeight = 400;
constexpr int kColumns = 80, kTextRows = 25, kCellWidth = 9;
constexpr size_t kGraphicsPixels = static_cast<size_t>(kGraphicsWidth) * kGraphicsHeight;

// A 6-bit DAC level on an 8-bit scale, reaching 255 at 63.
constexpr uint32_t expand(uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); }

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

// Where cell (row, column) of the text screen is stored: planes 0 and 1 at
// the cell's even offset.
size_t cellIndex(int row, int column) {
    return 4 * (2 * static_cast<size_t>(row * kColumns + column));
}

}  // namespace

void Vga::render(Frame& out, uint64_t refreshCount) const {
    ScanOut scan;
    scan.draw(*this, out, refreshCount, 0, ScanOut::kLines);
}

void ScanOut::draw(const Vga& vga, Frame& picture, uint64_t refresh, int first, int end) {
    end = std::min(end, kLines);
    if (first >= end) return;
    if (first == 0) begin(vga, picture);
    takeColours(vga, picture, first == 0);
    const bool graphics = vga.mode() == 0x13;
    if (graphics && !picture.textMode) {
        // Row y is taken as line 2y shows it.
        graphicsRows(vga, picture, (first + 1) / 2, (end + 1) / 2);
    } else if (!graphics && picture.textMode) {
        const int cellHeight = (vga.crtc(0x09) & 0x1F) + 1;
        for (int line = first; line < end; ++line) {
            const int row = line / cellHeight;
            const bool rowStarts = line % cellHeight == 0;
            if (row < kTextRows && (rowStarts || line == first))
                takeCells(vga, picture, row, rowStarts);
            textLine(vga, refresh, line, &picture.pixels[static_cast<size_t>(line) * kTextWidth]);
        }
    } else if (graphics) {
        // A text picture that the mode set turned to 320 x 200 part way down.
        picture.indexedExact = false;
        const uint8_t* memory = vga.videoMemory();
        for (int line = first; line < end; ++line) {
            const uint8_t* source = memory + static_cast<size_t>(line / 2) * kGraphicsWidth;
            uint32_t* out = &picture.pixels[static_cast<size_t>(line) * kTextWidth];
            for (int x = 0; x < kTextWidth; ++x) out[x] = graphicsColours_[source[x * 4 / 9]];
        }
    } else {
        // A mode 13h picture that the mode set turned to text part way down.
        picture.indexedExact = false;
        line_.resize(kTextWidth);
        for (int row = (first + 1) / 2; row < (end + 1) / 2; ++row) {
            textLine(vga, refresh, 2 * row, line_.data());
            uint32_t* out = &picture.pixels[static_cast<size_t>(row) * kGraphicsWidth];
            for (int x = 0; x < kGraphicsWidth; ++x) out[x] = line_[static_cast<size_t>(x * 9 / 4)];
        }
    }
}

void ScanOut::begin(const Vga& vga, Frame& picture) {
    picture.textMode = vga.mode() != 0x13;
    picture.width = picture.textMode ? kTextWidth : kGraphicsWidth;
    picture.height = picture.textMode ? kTextHeight : kGraphicsHeight;
    picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    if (picture.textMode) {
        picture.indices.clear();
        picture.cells.resize(static_cast<size_t>(kColumns) * kTextRows);
        picture.colours.resize(textColours_.size());
    } else {
        picture.cells.clear();
        picture.indices.resize(kGraphicsPixels);
        picture.colours.resize(graphicsColours_.size());
    }
    picture.indexedExact = true;
    pictureGeneration_ = kNoGeneration;
}

// The colours of both modes as the state shows them, worked out again only
// when something that decides them has changed. A picture whose colours
// differ between its lines has no exact indexed form; it keeps the latest.
void ScanOut::takeColours(const Vga& vga, Frame& picture, bool firstLine) {
    if (vga.colourGeneration() != generation_) {
        generation_ = vga.colourGeneration();
        const auto dac = vga.dac();
        std::array<uint32_t, 256> rgb;
        for (size_t i = 0; i < rgb.size(); ++i) {
            const size_t e = 3 * (i & vga.pelMask());
            rgb[i] = expand(dac[e]) << 16 | expand(dac[e + 1]) << 8 | expand(dac[e + 2]);
        }
        if (vga.screenOff()) {
            graphicsColours_.fill(0);
            textColours_.fill(0);
        } else if (!vga.paletteSourceOn()) {
            graphicsColours_.fill(rgb[vga.attributeController(0x11)]);
            textColours_.fill(rgb[vga.attributeController(0x11)]);
        } else {
            graphicsColours_ = rgb;
            // The 16 text colours: attribute palette, colour plane enable and
            // colour select give the DAC entry.
            const uint8_t modeControl = vga.attributeController(0x10);
            const uint8_t colourSelect = vga.attributeController(0x14);
            for (unsigned c = 0; c < textColours_.size(); ++c) {
                uint8_t entry = vga.attributeController(
                    static_cast<uint8_t>(c & vga.attributeController(0x12)));
                if (modeControl & 0x80)
                    entry = static_cast<uint8_t>((entry & 0x0F) | (colourSelect & 0x03) << 4);
                entry = static_cast<uint8_t>((entry & 0x3F) | (colourSelect & 0x0C) << 4);
                textColours_[c] = rgb[entry];
            }
        }
    }
    if (generation_ == pictureGeneration_) return;
    pictureGeneration_ = generation_;
    const uint32_t* shown = picture.textMode ? textColours_.data() : graphicsColours_.data();
    if (!firstLine && !std::equal(picture.colours.begin(), picture.colours.end(), shown))
        picture.indexedExact = false;
    std::copy_n(shown, picture.colours.size(), picture.colours.begin());
}

void ScanOut::graphicsRows(const Vga& vga, Frame& picture, int first, int end) {
    if (first >= end) return;
    // Chain-4 storage is linear, and so is an unchained 256-colour screen:
    // pixel n is plane n&3 at offset n>>2, index n either way.
    const size_t from = static_cast<size_t>(first) * kGraphicsWidth;
    const size_t count = static_cast<size_t>(end - first) * kGraphicsWidth;
    std::memcpy(&picture.indices[from], vga.videoMemory() + from, count);
    const std::array<uint32_t, 256> colours = graphicsColours_;
    const uint8_t* source = vga.videoMemory() + from;
    uint32_t* out = &picture.pixels[from];
    for (size_t i = 0; i < count; ++i) out[i] = colours[source[i]];
}

// A cell row's characters and attributes as its first line shows them; a
// later line that finds them changed leaves the indexed form inexact.
void ScanOut::takeCells(const Vga& vga, Frame& picture, int row, bool firstLine) {
    const uint8_t* memory = vga.videoMemory();
    TextCell* cells = &picture.cells[static_cast<size_t>(row) * kColumns];
    for (int column = 0; column < kColumns; ++column) {
        const TextCell now{memory[cellIndex(row, column)], memory[cellIndex(row, column) + 1]};
        if (firstLine)
            cells[column] = now;
        else if (!(cells[column] == now))
            picture.indexedExact = false;
    }
}

void ScanOut::textLine(const Vga& vga, uint64_t refresh, int line, uint32_t* out) const {
    const uint8_t* memory = vga.videoMemory();
    const uint8_t modeControl = vga.attributeController(0x10);
    const bool blinkEnabled = (modeControl & 0x08) != 0;
    const bool lineGraphics = (modeControl & 0x04) != 0;
    // Blinking characters and the cursor each change state every 16 refreshes.
    const bool blinkHidden = blinkEnabled && (refresh & 16) != 0;
    const bool cursorShown = (refresh & 16) == 0;
    const int cellHeight = (vga.crtc(0x09) & 0x1F) + 1;
    const int row = line / cellHeight, glyphRow = line % cellHeight;

    uint32_t* px = out;
    for (int column = 0; column < kColumns; ++column, px += kCellWidth) {
        const size_t cell = cellIndex(row, column);
        const uint8_t ch = memory[cell];
        const uint8_t attr = memory[cell + 1];
        const uint32_t bg = textColours_[blinkEnabled ? (attr >> 4) & 7 : attr >> 4];
        const uint32_t fg = blinkHidden && (attr & 0x80) ? bg : textColours_[attr & 0x0F];
        const uint8_t dots =
            memory[4 * (32 * static_cast<size_t>(ch) + static_cast<size_t>(glyphRow)) + 2];
        const uint32_t diff = fg ^ bg;
        const uint32_t* mask = kDotMasks.mask[dots];
        for (int x = 0; x < 8; ++x) px[x] = bg ^ (diff & mask[x]);
        // Box-drawing characters C0h-DFh carry their eighth dot into the ninth.
        const bool ninth = lineGraphics && (ch & 0xE0) == 0xC0 && (dots & 1);
        px[8] = ninth ? fg : bg;
    }

    const bool cursorEnabled = (vga.crtc(0x0A) & 0x20) == 0;
    const int cursorStart = vga.crtc(0x0A) & 0x1F, cursorEnd = vga.crtc(0x0B) & 0x1F;
    const int cursorColumn = (vga.crtc(0x0E) << 8 | vga.crtc(0x0F)) - row * kColumns;
    if (cursorEnabled && cursorShown && cursorColumn >= 0 && cursorColumn < kColumns &&
        glyphRow >= cursorStart && glyphRow <= cursorEnd) {
        // The cursor shows in the cell's foreground colour, blinking or not.
        const uint32_t c = textColours_[memory[cellIndex(row, cursorColumn) + 1] & 0x0F];
        std::fill(out + cursorColumn * kCellWidth, out + (cursorColumn + 1) * kCellWidth, c);
    }
}

}  // namespace pc
