// What a MIDI file holds, for an author choosing the melody the speaker
// plays (song.track, song.channel): each track's channels with their
// instrument (General MIDI's name for its program), note count, range, and
// how much of the time each holds the highest key sounding, which is what
// song.chords = "top" plays. Drums (channel 10) are listed but play no part
// in the highest voice, as they are left out by default.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace intro::authoring {

struct MidiVoice {
    unsigned track = 0;    // the track chunk, from 1
    std::string trackName;
    unsigned channel = 0;  // 1 to 16
    std::optional<uint8_t> program;  // at its first note, if any was set
    size_t notes = 0;
    uint8_t lowest = 127, highest = 0;  // keys
    double topSeconds = 0;  // how long it held the highest key sounding
};

struct MidiReport {
    uint16_t format = 0;
    size_t tracks = 0;
    double seconds = 0;          // to the end of the last track
    double soundingSeconds = 0;  // while any key but a drum sounds
    std::vector<MidiVoice> voices;  // by track, then channel
};

// Throws InputError for a file the song converter cannot read either.
MidiReport reportMidi(std::span<const uint8_t> file);

// The report as a table for the console, with the voice that most often
// holds the highest key and the keys that choose it alone.
std::string midiReportText(const MidiReport& report, const std::string& name);

// General MIDI's name of a program, 0-127.
const char* generalMidiName(uint8_t program);

// "C4" for key 60 (middle C).
std::string keyName(uint8_t key);

}  // namespace intro::authoring
