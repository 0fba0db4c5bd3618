#include "music/music_player.h"

#include <algorithm>

#include "image/layout.h"
#include "machine/timer_services.h"

namespace intro {

namespace {

constexpr uint16_t kBeforeFirstNote = 0xFFFF;
constexpr uint8_t kSemitonesPerOctave = 12;
constexpr uint16_t kLengthUnitsPerTick = layout::kLengthUnitsPerTick;
// noteTicks holds the quotient in 8 bits; a longer length is held at the
// longest note the player can time.
constexpr uint16_t kMaxNoteTicks = layout::kMaxNoteTicks;
constexpr uint16_t kLowestTone = 19;  // below it the PIT divisor would not fit

struct NoteEvent {
    uint8_t octave;
    uint8_t pitch;
    uint16_t length;
};

NoteEvent readNoteEvent(const IntroImage& image, uint16_t index) {
    const size_t at = layout::kNoteEvents + layout::kNoteEventSize * index;
    return {image.u8(at), image.u8(at + 1), image.u16(at + 2)};
}

void startRest(Player& p, uint16_t ticks) {
    layout::kElapsedTicks.set(p.image, 0);
    layout::kSoundTicks.set(p.image, ticks);
    layout::kNextNoteTicks.set(p.image, ticks);
    speakerOff(p);
}

}  // namespace

uint16_t noteFrequency(uint8_t octave, uint8_t semitone, const IntroImage& image) {
    const uint32_t ratio = layout::kSemitoneRatios.get(image, semitone);
    const uint32_t base = layout::kOctaveBaseHz.get(image, octave);
    return static_cast<uint16_t>(std::min<uint32_t>(ratio * base / 10000, 0xFFFF));
}

void nextNote(Player& p) {
    // The song area holds no more than kMaxNoteEvents, whatever the count says.
    const uint16_t count = std::min<uint16_t>(layout::kNoteCount.get(p.image),
                                              static_cast<uint16_t>(layout::kMaxNoteEvents));
    uint16_t index = static_cast<uint16_t>(layout::kNoteIndex.get(p.image) + 1);
    if (index >= count) index = 0;  // after the last note comes note 0
    if (index >= count) {
        // An empty song: no note to start. Stay silent, before the first note,
        // with a rest of no length; the next tick looks again.
        layout::kNoteIndex.set(p.image, kBeforeFirstNote);
        layout::kNoteSemitone.set(p.image, 0xFF);
        layout::kNoteTicks.set(p.image, 0);
        startRest(p, 0);
        return;
    }
    layout::kNoteIndex.set(p.image, index);

    const NoteEvent note = readNoteEvent(p.image, index);
    const auto semitone = static_cast<uint8_t>((note.pitch >> 4) - 1);  // 0 becomes 255
    const auto articulation = static_cast<uint8_t>(note.pitch & 0x0F);
    layout::kNoteOctave.set(p.image, note.octave);
    layout::kNoteSemitone.set(p.image, semitone);
    layout::kNoteArticulation.set(p.image, articulation);
    const auto ticks = std::min<uint16_t>(note.length / kLengthUnitsPerTick, kMaxNoteTicks);
    layout::kNoteTicks.set(p.image, ticks);

    if (semitone >= kSemitonesPerOctave) {
        startRest(p, ticks);  // octave and articulation of a rest are not looked up
        return;
    }
    const uint16_t frequency = noteFrequency(note.octave, semitone, p.image);
    speakerTone(p, std::max(frequency, kLowestTone));
    speakerOn(p);
    layout::kElapsedTicks.set(p.image, 0);
    const uint32_t tenths = layout::kArticulationTenths.get(p.image, articulation);
    layout::kSoundTicks.set(p.image,
                            static_cast<uint16_t>(std::min<uint32_t>(ticks * tenths / 10, 0xFFFF)));
    layout::kNextNoteTicks.set(p.image, ticks);
}

void tickHook(Player& p) {
    if (layout::kMusicEnabled.get(p.image) == 0) {
        speakerOff(p);
        return;
    }
    const auto elapsed = static_cast<uint16_t>(layout::kElapsedTicks.get(p.image) + 1);
    layout::kElapsedTicks.set(p.image, elapsed);
    if (elapsed < layout::kSoundTicks.get(p.image)) return;
    speakerOff(p);
    if (elapsed < layout::kNextNoteTicks.get(p.image)) return;
    nextNote(p);
}

void tickHookEntry(void* player) { tickHook(*static_cast<Player*>(player)); }

}  // namespace intro
