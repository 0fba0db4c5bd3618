/*
 * Converts exact end times into whole-tick events. claimTicks gives each note the ticks between
 * those already emitted and its rounded end, so calls must come in order of time. push stops
 * storing one event past the limit, which is how overflowed() learns of it.
 */
#include "authoring/song/builder.h"

#include <algorithm>

namespace intro::authoring {

unsigned SongBuilder::claimTicks(Fine end, Short shortNotes) {
    exactEnd_ = std::max(exactEnd_, std::min(end, kFineLimit));
    // Rounding the running end, not each length, stops errors adding up: ends at 1.4, 2.8 and 4.2
    // ticks round to 1, 3 and 4, giving notes of 1, 2 and 1.
    const uint64_t target = (exactEnd_ + kFinePerTick / 2) / kFinePerTick;
    uint64_t ticks = target > emittedTicks_ ? target - emittedTicks_ : 0;
    // A kept note can put emittedTicks_ ahead of target; the test above then yields 0 instead of
    // wrapping.
    if (ticks == 0 && shortNotes == Short::Keep) ticks = 1;
    emittedTicks_ += ticks;
    // kFineLimit keeps this far below the range of unsigned.
    return static_cast<unsigned>(ticks);
}

void SongBuilder::push(const NoteEvent& e) {
    if (!overflowed()) events_.push_back(e);
}

void SongBuilder::toneUntil(Fine end, unsigned octave, unsigned semitone, unsigned articulation,
                            Short shortNotes) {
    const unsigned ticks = claimTicks(end, shortNotes);
    if (ticks == 0) return;
    if (ticks <= kMaxNoteTicks) {
        push(toneEvent(octave, semitone, articulation, ticks));
        return;
    }
    // The player sounds a tone for ticks x (10 - articulation) / 10 ticks, and
    // at least one.
    const unsigned sounding = std::max(1u, ticks * (10 - std::min(articulation, 10u)) / 10);
    // 600 ticks at articulation 1 sound for 540, as 255 + 255 + 30, then rest for 60.
    for (unsigned left = sounding; left > 0 && !overflowed();) {
        const unsigned part = std::min(left, kMaxNoteTicks);
        push(toneEvent(octave, semitone, kLegato, part));
        left -= part;
    }
    for (unsigned left = ticks - sounding; left > 0 && !overflowed();) {
        const unsigned part = std::min(left, kMaxNoteTicks);
        push(restEvent(part));
        left -= part;
    }
}

void SongBuilder::restUntil(Fine end, Short shortNotes) {
    for (unsigned left = claimTicks(end, shortNotes); left > 0 && !overflowed();) {
        const unsigned part = std::min(left, kMaxNoteTicks);
        push(restEvent(part));
        left -= part;
    }
}

}  // namespace intro::authoring
