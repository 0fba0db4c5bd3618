// Turns a line of timed tones and rests into the player's NoteEvents.
//
// The player counts a note in whole timer ticks (its length in 48ths divided
// by 48, remainder dropped), so every length written here is a whole number
// of ticks: each note ends on the tick nearest to its exact end in the source
// (the rounding error of one note is carried into the next), and a song of
// any length keeps its tempo. A note longer than the 255 ticks one NoteEvent
// can hold becomes several events, a tone continued as tones with
// articulation 0 and then its silent part as rests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/layout.h"
#include "pc/seam.h"

namespace intro::authoring {

struct NoteEvent {
    uint8_t octave = 0;
    uint8_t pitch = 0;  // (semitone + 1) << 4 | articulation; high nibble 0 is a rest
    uint16_t length = 0;  // 48ths of a timer tick
    bool operator==(const NoteEvent&) const = default;
};

inline constexpr size_t kMaxSongNotes = layout::kMaxNoteEvents;
inline constexpr unsigned kMaxNoteLength = layout::kMaxNoteLength;
inline constexpr unsigned kMaxNoteTicks = layout::kMaxNoteTicks;  // the most ticks one event holds
inline constexpr unsigned kOctaves = 9;         // octave index 0 (C1) to 8 (C9)

// Time in the source, in "fine" units of 2^-32 of a 48th of a tick. One tick
// is 65,536 / 1,193,180 s, so a second is an exact whole number of units.
using Fine = uint64_t;
// For the products of times and rates before they are divided down.
__extension__ typedef unsigned __int128 WideTime;
inline constexpr Fine kFinePerTick = Fine{48} << 32;
inline constexpr Fine kFinePerSecond = Fine{48} * pc::kPitClockHz * 65536;
// Past this point no song fits the image, whatever its notes; callers clamp
// times here so that their arithmetic stays in range.
inline constexpr Fine kFineLimit = (kMaxSongNotes + 1) * kMaxNoteTicks * kFinePerTick;

// The articulation index of each way of playing: the tenths of its length a
// tone sounds are 10 minus the index.
inline constexpr uint8_t kLegato = 0;    // all of it
inline constexpr uint8_t kNormal = 1;    // 9/10, the nearest to 7/8
inline constexpr uint8_t kStaccato = 2;  // 8/10; on the tick grid the nearest to 3/4

inline NoteEvent toneEvent(unsigned octave, unsigned semitone, unsigned articulation,
                           unsigned ticks) {
    return {static_cast<uint8_t>(octave),
            static_cast<uint8_t>((semitone + 1) << 4 | (articulation & 0x0F)),
            static_cast<uint16_t>(ticks * 48)};
}
inline NoteEvent restEvent(unsigned ticks) { return {0, 0, static_cast<uint16_t>(ticks * 48)}; }

class SongBuilder {
public:
    // How a note that rounds to no tick at all is treated: kept for one tick
    // (its time is made up by the notes after it), or dropped.
    enum class Short { Keep, Drop };

    // `limit`: the events kept; past it the builder only notes that it
    // overflowed. Times are clamped at kFineLimit, so even an unlimited
    // builder holds a bounded number of events.
    explicit SongBuilder(size_t limit = kMaxSongNotes) : limit_(limit) {}

    // A tone or a rest that lasts until `end`, the exact time since the start
    // of the song at which it stops.
    void toneUntil(Fine end, unsigned octave, unsigned semitone, unsigned articulation,
                   Short shortNotes);
    void restUntil(Fine end, Short shortNotes);

    // The exact end of the last note added.
    Fine position() const { return exactEnd_; }
    const std::vector<NoteEvent>& events() const { return events_; }
    // More events than the limit were needed; events() stops one past it.
    bool overflowed() const { return events_.size() > limit_; }

private:
    unsigned claimTicks(Fine end, Short shortNotes);
    void push(const NoteEvent& e);

    size_t limit_;
    Fine exactEnd_ = 0;
    uint64_t emittedTicks_ = 0;
    std::vector<NoteEvent> events_;
};

}  // namespace intro::authoring
