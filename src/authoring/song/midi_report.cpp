/*
 * Turns the bytes of a MIDI file into a list of voices, one for each pair of track and channel
 * that strikes a key, and prints that list as a table. reportMidi first gathers the tempo and
 * program changes of all tracks, then makes the voices and collects their key changes, and last
 * sweeps those changes in time order to share out the time in which the highest key sounds.
 * midiReportText works from the finished report alone and relies on its voices being sorted by
 * track and channel.
 */
#include "authoring/song/midi_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <utility>

#include "authoring/common/number_text.h"
#include "authoring/song/midi_file.h"

namespace intro::authoring {

namespace {

using namespace midi_file;

constexpr uint8_t kDrumChannel = 9;

constexpr std::array<const char*, 128> kGeneralMidi = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavinet",
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone",
    "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Accordion", "Harmonica", "Tango Accordion",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)", "Electric Guitar (clean)",
    "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics",
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    "Violin", "Viola", "Cello", "Contrabass",
    "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
    "String Ensemble 1", "String Ensemble 2", "Synth Strings 1", "Synth Strings 2",
    "Choir Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit",
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet",
    "French Horn", "Brass Section", "Synth Brass 1", "Synth Brass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
    "Oboe", "English Horn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "Pan Flute",
    "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)",
    "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)",
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)",
    "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)",
    "FX 5 (brightness)", "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)",
    "Sitar", "Banjo", "Shamisen", "Koto",
    "Kalimba", "Bagpipe", "Fiddle", "Shanai",
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock",
    "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
    "Telephone Ring", "Helicopter", "Applause", "Gunshot",
};

double secondsOf(Fine fine) { return static_cast<double>(fine) / static_cast<double>(kFinePerSecond); }

// The precision is passed through the star in the format, so fixed(12.345, 1) gives "12.3"; text
// past 31 characters is cut to fit the buffer.
std::string fixed(double value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// The voices holding each key at one moment, in the order they struck it.
struct Holders {
    std::vector<std::pair<size_t, unsigned>> voices;  // voice, how many times it holds the key
    // A voice that strikes a key it already holds keeps its place in the order and has its count
    // raised, so it needs as many releases as strikes.
    void add(size_t voice) {
        for (auto& [v, count] : voices)
            if (v == voice) return void(++count);
        voices.push_back({voice, 1});
    }
    // Erasing inside the loop skips one entry, which does no harm because add keeps a voice in the
    // list at most once. A release from a voice that does not hold the key changes nothing.
    void remove(size_t voice) {
        for (size_t i = 0; i < voices.size(); ++i)
            if (voices[i].first == voice && --voices[i].second == 0) voices.erase(voices.begin() + static_cast<long>(i));
    }
};

}  // namespace

// The mask keeps the index inside the 128 names whatever the byte, so 128 wraps round to the
// first.
const char* generalMidiName(uint8_t program) { return kGeneralMidi[program & 0x7F]; }

// Octaves start at -1: key 0 is "C-1", and key 127 is "G9", from 127 % 12 = 7 and 127 / 12 - 1 =
// 9.
std::string keyName(uint8_t key) {
    static constexpr const char* kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return kNames[key % 12] + std::to_string(key / 12 - 1);
}

MidiReport reportMidi(std::span<const uint8_t> file) {
    const MidiFileData data = readMidiFile(file);
    MidiReport report;
    report.format = data.format;
    report.tracks = data.tracks.size();
    std::vector<TempoChange> tempos;
    std::vector<ProgramChange> programs;
    // The song's length comes from the latest end of any track, which may lie past the last note.
    uint64_t endTick = 0;
    for (const TrackData& t : data.tracks) {
        tempos.insert(tempos.end(), t.tempos.begin(), t.tempos.end());
        programs.insert(programs.end(), t.programs.begin(), t.programs.end());
        endTick = std::max(endTick, t.endTick);
    }
    // The program lookup below takes the last match, so it needs this order. A stable sort leaves
    // changes at one tick in track order, which lets the later track win.
    std::stable_sort(programs.begin(), programs.end(),
                     [](const ProgramChange& a, const ProgramChange& b) { return a.tick < b.tick; });
    // One map serves the whole file: a tempo change in one track applies to the notes of all the
    // others.
    const TempoMap tempo(std::move(tempos), data.division);
    report.seconds = secondsOf(tempo.fineAt(endTick));

    // Each track's channels that strike a key, and every key change of the
    // file in time order (releases first at one tick, as the converter).
    std::map<std::pair<unsigned, unsigned>, size_t> index;
    std::vector<std::pair<NoteChange, size_t>> changes;
    for (size_t t = 0; t < data.tracks.size(); ++t) {
        for (const NoteChange& n : data.tracks[t].notes) {
            const auto key = std::pair{static_cast<unsigned>(t + 1), n.channel + 1u};
            auto it = index.find(key);
            if (it == index.end()) {
                // A voice comes into being at its first strike, so a release before that has
                // nothing to end and is dropped.
                if (!n.on) continue;
                MidiVoice v;
                v.track = key.first;
                v.trackName = data.tracks[t].name;
                v.channel = key.second;
                // Each match overwrites the one before. With changes at ticks 0 and 480 and a
                // first note at 960, the program from 480 stays. Changes from other tracks count
                // too if they name the same channel.
                for (const ProgramChange& p : programs)
                    if (p.channel == n.channel && p.tick <= n.tick) v.program = p.program;
                it = index.emplace(key, report.voices.size()).first;
                report.voices.push_back(v);
            }
            // The reference is taken after the push_back above, which may move the vector's
            // elements.
            MidiVoice& v = report.voices[it->second];
            if (n.on) {
                ++v.notes;
                v.lowest = std::min(v.lowest, n.key);
                v.highest = std::max(v.highest, n.key);
            }
            // Drum strikes count towards notes and range but never enter the sweep, so they can
            // neither be the highest key nor add to the sounding time.
            if (n.channel != kDrumChannel) changes.push_back({n, it->second});
        }
    }
    // The order also decides who is in front: a voice that releases a key and strikes it again at
    // one tick goes behind another voice that kept holding it.
    std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) {
        return a.first.tick != b.first.tick ? a.first.tick < b.first.tick : (!a.first.on && b.first.on);
    });
    std::array<Holders, 128> holding{};
    uint64_t from = 0;
    for (size_t i = 0; i < changes.size();) {
        const uint64_t tick = changes[i].first.tick;
        // Credits the time since the previous change before this tick's changes are applied, as
        // the keys held until now are the ones that sounded. With keys 60 and 67 held for half a
        // second, only the first holder of 67 gets 0.5. The break makes soundingSeconds grow once
        // per stretch, and a stretch with no key held adds nothing.
        for (int k = 127; k >= 0; --k) {
            if (holding[static_cast<size_t>(k)].voices.empty()) continue;
            const double held = secondsOf(tempo.fineAt(tick)) - secondsOf(tempo.fineAt(from));
            report.voices[holding[static_cast<size_t>(k)].voices.front().first].topSeconds += held;
            report.soundingSeconds += held;
            break;
        }
        // Takes in all changes of one tick together, which is also what moves the outer loop on.
        for (; i < changes.size() && changes[i].first.tick == tick; ++i) {
            const auto& [n, voice] = changes[i];
            if (n.on) holding[n.key].add(voice);
            else holding[n.key].remove(voice);
        }
        from = tick;
    }
    // This has to wait until the sweep is over, because index and changes refer to voices by their
    // position in the unsorted vector.
    std::sort(report.voices.begin(), report.voices.end(), [](const MidiVoice& a, const MidiVoice& b) {
        return a.track != b.track ? a.track < b.track : a.channel < b.channel;
    });
    return report;
}

std::string midiReportText(const MidiReport& r, const std::string& name) {
    std::string out = name + ": MIDI format " + std::to_string(r.format) + ", " + thousands(r.tracks) +
                      (r.tracks == 1 ? " track, " : " tracks, ") + fixed(r.seconds, 1) + " s\n";
    // Text as wide as its column or wider is not cut; it gets one space after it and pushes the
    // rest of the row to the right.
    const auto pad = [](std::string text, size_t width, bool right = false) {
        if (text.size() >= width) return text + " ";
        const std::string space(width - text.size(), ' ');
        return (right ? space + text : text + space) + " ";
    };
    out += pad("track", 5, true) + pad("name", 16) + pad("channel", 7, true) + pad("instrument", 26) +
           pad("notes", 7, true) + pad("range", 9) + "highest voice\n";
    const MidiVoice* melody = nullptr;
    for (const MidiVoice& v : r.voices) {
        // Report channels count from 1, while kDrumChannel counts from 0 as the file does.
        const bool drums = v.channel == kDrumChannel + 1;
        const std::string instrument = drums ? "drums" : v.program ? generalMidiName(*v.program) : "(no program: piano)";
        // The dash also stands where no key but drums sounded, which avoids a division by zero.
        std::string top = "-";
        if (drums) top = "left out (song.percussion)";
        else if (r.soundingSeconds > 0) top = fixed(100.0 * v.topSeconds / r.soundingSeconds, 0) + "%";
        // Works on bytes, not characters: a letter that takes two bytes in UTF-8 becomes two
        // question marks, so the columns stay aligned.
        std::string trackName = v.trackName.substr(0, 15);
        for (char& c : trackName)
            if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
        out += pad(std::to_string(v.track), 5, true) + pad(trackName, 16) + pad(std::to_string(v.channel), 7, true) +
               pad(instrument, 26) + pad(thousands(v.notes), 7, true) +
               pad(keyName(v.lowest) + "-" + keyName(v.highest), 9) + top + "\n";
        // The strict comparison leaves a tie with the earlier voice, that is the lower track, then
        // the lower channel.
        if (!drums && (!melody || v.topSeconds > melody->topSeconds)) melody = &v;
    }
    if (melody && r.soundingSeconds > 0) {
        // The channel alone picks out the melody if no other track strikes keys on it. If tracks 2
        // and 3 both use channel 1, the hint has to name the track as well.
        size_t sameChannel = 0;
        for (const MidiVoice& v : r.voices) sameChannel += v.channel == melody->channel;
        out += "The highest voice is most often track " + std::to_string(melody->track) + ", channel " +
               std::to_string(melody->channel) + " (" +
               fixed(100.0 * melody->topSeconds / r.soundingSeconds, 0) + "% of the time): " +
               (sameChannel == 1 ? "song.channel = " + std::to_string(melody->channel)
                                 : "song.track = " + std::to_string(melody->track) +
                                       " with song.channel = " + std::to_string(melody->channel)) +
               " plays it alone.\n";
    }
    return out;
}

}  // namespace intro::authoring
