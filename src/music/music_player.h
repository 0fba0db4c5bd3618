// The speaker music player: a Song of NoteEvents played from the timer tick,
// one square-wave tone at a time.
#pragma once

#include <cstdint>

#include "machine/player.h"

namespace intro {

// The timer-tick handler: times the current note and starts the next one.
void tickHook(Player& p);

// Starts the next note of the song (after the last, note 0 again). With an
// empty song it leaves the speaker off and a rest of no length.
void nextNote(Player& p);

// SemitoneRatios[semitone] x OctaveBaseHz[octave] / 10,000, in hertz. Both
// indices are taken modulo their table's size.
uint16_t noteFrequency(uint8_t octave, uint8_t semitone, const IntroImage& image);

// The handler the driver installs on the timer tick; `player` is the Player*.
void tickHookEntry(void* player);

}  // namespace intro
