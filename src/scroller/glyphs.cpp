#include "scroller/glyphs.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/layout.h"
#include "machine/vga_services.h"
#include "scroller/script_reader.h"

namespace intro {

using namespace layout;

namespace {

constexpr unsigned kCellRows = 32;      // the colour cell: band rows 1 to 32
constexpr unsigned kMaxFontHeight = 16;
constexpr size_t kGlyphWidth = 8;
constexpr size_t kVisibleColumns = 320;  // the glyph enters at columns 320 to 327
constexpr uint16_t kFirstCustomSlot = 3;

// The data-segment address of a slot's CustomFont. Only slots 3 to 6 have
// one; for the others this is the address the layout gives, and glyph bytes
// are read from the FontBank only (see readGlyphRows).
uint16_t customFontOffset(unsigned slot) {
    return static_cast<uint16_t>(kFontBankStart + 10 +
                                 kCustomFontSize * (slot - kFirstCustomSlot));
}

// Reads `count` glyph rows from `address` into `rows`. A table in the data
// segment is read from the image, bytes outside the FontBank as 0 (the slot-7
// position ends 10 bytes short of a whole font, before the picture header).
// Any other address is ROM, read through the machine.
void readGlyphRows(Player& p, pc::FarPtr address, unsigned count, uint8_t* rows) {
    std::memset(rows, 0, count);
    if (address.segment == kDataSegment) {
        for (unsigned i = 0; i < count; ++i) {
            const size_t at = size_t{address.offset} + i;
            if (at >= kFontBankStart && at < kFontBankStart + kFontBankSize)
                rows[i] = p.image.u8(at);
        }
    } else {
        p.pc.readBlock(address, rows, count);
    }
}

// Draws the glyph of `ch` into the GlyphColumn, colours from the ColourMap.
void drawGlyph(Player& p, uint8_t ch) {
    const bool doubled = kDoubleHeight.get(p.image) != 0;
    const unsigned offset = std::min<unsigned>(kGlyphOffset.get(p.image), kCellRows);
    // Only the rows that fit the colour cell are drawn, so every ColourMap
    // index stays inside the map and band rows 0 and 33 stay blank.
    const unsigned bandHeight = std::min<unsigned>(kBandGlyphHeight.get(p.image), kCellRows);
    const unsigned drawnRows = std::min(bandHeight, kCellRows - offset);
    const unsigned fontHeight = doubled ? bandHeight / 2 : bandHeight;

    std::array<uint8_t, kCellRows> rows{};
    const pc::FarPtr table{kGlyphTableSegment.get(p.image), kGlyphTableOffset.get(p.image)};
    const pc::FarPtr glyph{table.segment,
                           static_cast<uint16_t>(table.offset + fontHeight * ch)};
    readGlyphRows(p, glyph, fontHeight, rows.data());

    auto column = p.image.bytes(kGlyphColumn, kScrollRows * kGlyphWidth);
    std::fill(column.begin(), column.end(), 0);
    const auto map = p.image.bytes(kColourMap, kColourMapSize);
    for (unsigned j = 0; j < drawnRows; ++j) {
        const unsigned bandRow = offset + 1 + j;
        const uint8_t bits = rows[doubled ? j / 2 : j];
        for (unsigned x = 0; x < kGlyphWidth; ++x) {
            const bool set = (bits >> (7 - x)) & 1;
            column[bandRow * kGlyphWidth + x] = set ? map[(bandRow - 1) * kGlyphWidth + x] : 0;
        }
    }
}

void placeGlyphColumn(Player& p) {
    const auto column = p.image.bytes(kGlyphColumn, kScrollRows * kGlyphWidth);
    auto buffer = p.image.bytes(kScrollBuffer, kScrollRows * kScrollStride);
    for (size_t r = 0; r < kScrollRows; ++r)
        std::memcpy(&buffer[r * kScrollStride + kVisibleColumns], &column[r * kGlyphWidth],
                    kGlyphWidth);
}

// Moves rowMoveWords words of every row from column `speed` down to column 0;
// the move is cut where it would leave the row.
void shiftScrollBuffer(Player& p) {
    const size_t from = std::min<size_t>(kSpeed.get(p.image), kScrollStride);
    const size_t bytes = std::min<size_t>(2 * size_t{kRowMoveWords.get(p.image)},
                                          kScrollStride - from);
    if (bytes == 0) return;
    auto buffer = p.image.bytes(kScrollBuffer, kScrollRows * kScrollStride);
    for (size_t r = 0; r < kScrollRows; ++r) {
        uint8_t* row = &buffer[r * kScrollStride];
        std::memmove(row, row + from, bytes);
    }
}

}  // namespace

void applyFontSettings(Player& p) {
    const unsigned slot = kFontSlot.get(p.image) % kFontSlotHeights.count;
    unsigned height = std::clamp<unsigned>(kFontSlotHeights.get(p.image, slot), 1, kMaxFontHeight);

    const uint8_t selector = static_cast<uint8_t>(kFontSlotRomSelectors.get(p.image, slot));
    pc::FarPtr table{};
    if (selector != 0)
        table = queryRomFont(p, selector);
    else
        table = {kDataSegment, customFontOffset(slot)};
    kGlyphTableOffset.set(p.image, table.offset);
    kGlyphTableSegment.set(p.image, table.segment);

    if (kDoubleHeight.get(p.image) != 0) height *= 2;
    kBandGlyphHeight.set(p.image, static_cast<uint16_t>(height));
    kGlyphOffset.set(p.image, static_cast<uint16_t>((kCellRows - height) / 2));
    // At speed 8 this reads the table's last word, whose high byte is FontBank
    // byte 0.
    kRowMoveWords.set(p.image, kRowMoveTable.get(p.image, kSpeed.get(p.image) / 2));
}

void scrollStep(Player& p) {
    if (static_cast<int16_t>(kPixelsSinceGlyph.get(p.image)) >= 7) {
        const uint8_t ch = fetchTextChar(p);
        drawGlyph(p, ch);
        kPixelsSinceGlyph.set(p.image, 0);
        placeGlyphColumn(p);
    }
    shiftScrollBuffer(p);
    kPixelsSinceGlyph.set(p.image,
                          static_cast<uint16_t>(kPixelsSinceGlyph.get(p.image) + kSpeed.get(p.image)));
}

}  // namespace intro
