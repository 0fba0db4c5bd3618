// Songs from standard MIDI files, format 0 or 1.
//
// The speaker plays one tone at a time, so the song is the highest key
// sounding at each moment, over all tracks or on one chosen track; time runs
// by the file's tempo map (tempo changes on any track), or by its SMPTE
// frame rate. Channel 10, the percussion channel of General MIDI, carries
// drums rather than pitches and is left out unless asked for. Keys outside
// the speaker's range (C1 to B9) are moved by whole octaves into it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "authoring/song_builder.h"

namespace intro::authoring {

struct MidiOptions {
    unsigned track = 0;  // 0: all tracks; n: only the n-th track chunk, counted from 1
    bool percussion = false;  // include channel 10
};

struct MidiSong {
    std::vector<NoteEvent> events;
    std::vector<std::string> warnings;  // one line each, e.g. keys moved into range
};

// Throws InputError with the byte offset of anything it cannot read
// (truncated chunks, bad headers, format 2), or when the song needs more than
// 2,491 events or has no notes.
MidiSong parseMidi(std::span<const uint8_t> file, const MidiOptions& options = {});

}  // namespace intro::authoring
