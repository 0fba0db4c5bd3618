// The BIOS tick clock, the centisecond delay and the PC speaker.
#pragma once

#include <cstdint>

#include "machine/player.h"

namespace intro {

inline constexpr uint16_t kPitChannel2 = 0x42;
inline constexpr uint16_t kPitControl = 0x43;
inline constexpr uint16_t kSpeakerPort = 0x61;

uint32_t readTicks(Player& p);

// The number of tick changes delayCentis(n) waits for.
uint16_t delayTicksFor(uint16_t centis);
void delayCentis(Player& p, uint16_t centis);

void speakerOn(Player& p);
void speakerOff(Player& p);
// f: 19 to 65,535 Hz. Lower values would not fit the 16-bit divisor and are
// raised to 19.
void speakerTone(Player& p, uint16_t frequency);

}  // namespace intro
