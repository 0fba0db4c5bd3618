/*
 * Gives the data area its starting state, with an empty keyboard ring and text mode 03h, and
 * rewrites the video fields on later mode sets and cursor moves.
 */
#include "pc/bios_data_area.h"

namespace pc {

BiosDataArea::BiosDataArea() {
    setWord(bda::kMemorySizeKb, 640);
    setWord(bda::kKeyboardHead, bda::kKeyboardBuffer);
    setWord(bda::kKeyboardTail, bda::kKeyboardBuffer);
    setWord(bda::kBufferStart, bda::kKeyboardBuffer);
    setWord(bda::kBufferEnd, bda::kKeyboardBufferEnd);
    setWord(bda::kCrtcBase, 0x3D4);
    recordModeSet(0x03);
}

void BiosDataArea::recordModeSet(uint8_t mode) {
    // Bit 7, the BIOS's keep-memory flag, is masked off, so 93h counts as 13h.
    const bool graphics = (mode & 0x7F) == 0x13;
    setByte(bda::kVideoMode, mode & 0x7F);
    setWord(bda::kColumns, graphics ? 40 : 80);
    setWord(bda::kPageSize, graphics ? 0xFA00 : 0x1000);
    setWord(bda::kPageStart, 0);
    for (uint16_t i = 0; i < 16; ++i) setByte(static_cast<uint16_t>(bda::kCursorPositions + i), 0);
    setWord(bda::kCursorShape, graphics ? 0x0000 : 0x0D0E);
    setByte(bda::kActivePage, 0);
    setByte(bda::kRowsMinusOne, 24);
    setWord(bda::kCharacterHeight, graphics ? 8 : 16);
}

void BiosDataArea::setCursor(int row, int column) {
    // Only page 0's cursor word changes, with the column in its low byte.
    setByte(bda::kCursorPositions, static_cast<uint8_t>(column));
    setByte(bda::kCursorPositions + 1, static_cast<uint8_t>(row));
}

}  // namespace pc
