// The video operations every effect is built from, written port for port.
#pragma once

#include <cstdint>
#include <span>

#include "machine/player.h"

namespace intro {

// VGA ports.
inline constexpr uint16_t kSequencerIndex = 0x3C4;
inline constexpr uint16_t kSequencerData = 0x3C5;
inline constexpr uint16_t kDacReadIndex = 0x3C7;
inline constexpr uint16_t kDacWriteIndex = 0x3C8;
inline constexpr uint16_t kDacData = 0x3C9;
inline constexpr uint16_t kGraphicsIndex = 0x3CE;
inline constexpr uint16_t kGraphicsData = 0x3CF;
inline constexpr uint16_t kInputStatus1 = 0x3DA;

inline constexpr uint8_t kMode13h = 0x13;
inline constexpr uint8_t kMode03h = 0x03;
inline constexpr size_t kCharGenSize = 8192;

void setVideoMode(Player& p, uint8_t mode);

// Writes `count` entries (1 to 256) from `first` on, counted modulo 256, from
// 3 bytes per entry of `rgb`.
void setPalette(Player& p, uint8_t first, unsigned count, const uint8_t* rgb);
// Reads `count` entries (1 to 256) from `first` on into 3 bytes per entry.
void readPalette(Player& p, uint8_t first, unsigned count, uint8_t* rgb);

// Returns once the display is in vertical retrace (at once when it already is).
void waitRetrace(Player& p);

void displayOff(Player& p);
void displayOn(Player& p);

// Five (index, value) pairs: two to the sequencer, three to the graphics
// controller.
void writeRegisterList(Player& p, const uint8_t* list);

// The 8,192 bytes of the character-generator plane (text mode only).
void readCharGen(Player& p, uint8_t* destination);
void writeCharGen(Player& p, const uint8_t* source);

// Selector 2 (8 x 14), 3 (8 x 8) or 6 (8 x 16).
pc::FarPtr queryRomFont(Player& p, uint8_t selector);

}  // namespace intro
