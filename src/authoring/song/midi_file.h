// A standard MIDI file as read: its header and, for each track chunk, the
// notes, tempo changes, program changes and name, in the file's ticks. What
// the song converter and the song report share.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "authoring/song/builder.h"

namespace intro::authoring::midi_file {

struct NoteChange {
    uint64_t tick;
    bool on;
    uint8_t channel;
    uint8_t key;
    unsigned track;
};

struct TempoChange {
    uint64_t tick;
    uint32_t microsPerQuarter;
};

// A program change: the instrument a channel plays from then on.
struct ProgramChange {
    uint64_t tick;
    uint8_t channel;
    uint8_t program;  // 0-127, General MIDI's instruments
};

struct TrackData {
    std::vector<NoteChange> notes;
    std::vector<TempoChange> tempos;
    std::vector<ProgramChange> programs;
    std::string name;  // its track name event, if any
    uint64_t endTick = 0;
};

struct MidiFileData {
    uint16_t format = 0;
    uint16_t division = 0;  // ticks a quarter note, or SMPTE frames and ticks a frame
    std::vector<TrackData> tracks;  // the MTrk chunks, track 1 first
};

// Throws InputError with the byte offset of anything it cannot read
// (truncated chunks, bad headers, format 2).
MidiFileData readMidiFile(std::span<const uint8_t> file);

// Exact times of ticks: microseconds times the division, through the tempo map.
class TempoMap {
public:
    TempoMap(std::vector<TempoChange> changes, uint16_t division);
    // The exact time of a tick, clamped at kFineLimit.
    Fine fineAt(uint64_t tick) const;

private:
    struct Mark {
        uint64_t tick;
        uint32_t tempo;
        WideTime elapsed;
    };
    std::vector<Mark> marks_;
    uint16_t division_;
};

}  // namespace intro::authoring::midi_file
