// Songs from standard MIDI files, format 0 or 1.
//
// The speaker plays one tone at a time. Of the keys sounding at each moment,
// over all tracks or one chosen track and all channels or one, the song
// plays the highest (the top voice), or all of them in turn, one timer tick
// (1/18.2 s) each, as a fast arpeggio. Time runs by the file's tempo map
// (tempo changes on any track), or by its SMPTE frame rate, and may be cut
// to a window of seconds. Channel 10, the percussion channel of General
// MIDI, carries drums rather than pitches and is left out unless asked for
// (or chosen as the channel). Keys, after any transposition, are moved by
// whole octaves into the speaker's range, C1 to B9. The warnings say what
// was left out or changed, with counts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "authoring/song/builder.h"

namespace intro::authoring {

enum class MidiChords { Top, Arpeggio };

struct MidiOptions {
    unsigned track = 0;  // 0: all tracks; n: only the n-th track chunk, counted from 1
    bool percussion = false;  // include channel 10
    unsigned channel = 0;     // 0: all channels; 1 to 16: that one
    int transpose = 0;        // semitones, added to every key
    std::optional<double> start, end;  // seconds of the file's time; the song is what lies between
    MidiChords chords = MidiChords::Top;
};

struct MidiSong {
    // Every event of the song, however many: the caller holds it to the
    // image's 2,491 (limit.h).
    std::vector<NoteEvent> events;
    std::vector<std::string> warnings;  // one line each, e.g. keys moved into range
};

// Throws InputError with the byte offset of anything it cannot read
// (truncated chunks, bad headers, format 2), or when the song has no notes.
MidiSong parseMidi(std::span<const uint8_t> file, const MidiOptions& options = {});

}  // namespace intro::authoring
