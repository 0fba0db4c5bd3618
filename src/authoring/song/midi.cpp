/*
 * Reduces the notes of a MIDI file to one line of tones and rests. The chosen notes of all tracks
 * are merged and sorted, then walked tick by tick while counters follow which keys are down.
 * Between two changes that matter lies a segment with a fixed set of keys, which closeSegment
 * hands to the SongBuilder as a rest, a single tone or an arpeggio. Ticks become times only there
 * and in the window tests, through the tempo map, and the counts gathered on the way become the
 * warnings.
 */
#include "authoring/song/midi.h"

#include <algorithm>
#include <array>

#include "authoring/common/input_error.h"
#include "authoring/common/number_text.h"
#include "authoring/song/midi_file.h"

namespace intro::authoring {

namespace {

using namespace midi_file;

constexpr unsigned kPercussionChannel = 9;

// The negated test also sends NaN to 0. The limit is checked before the cast, since converting a
// double too large for Fine is undefined.
Fine secondsToFine(double seconds) {
    if (!(seconds > 0)) return 0;
    const double fine = seconds * static_cast<double>(kFinePerSecond);
    return fine >= static_cast<double>(kFineLimit) ? kFineLimit : static_cast<Fine>(fine);
}

}  // namespace

MidiSong parseMidi(std::span<const uint8_t> file, const MidiOptions& options) {
    const MidiFileData data = readMidiFile(file);
    const auto trackCount = data.tracks.size();
    if (options.track > trackCount) {
        throw InputError("", "track " + std::to_string(options.track) + " asked for; the file has " +
                                 std::to_string(trackCount));
    }

    TrackData all;
    size_t drumsLeftOut = 0, notesIn = 0;  // note-ons
    for (const TrackData& track : data.tracks) {
        // Tempos and end ticks are taken from every track, even when only one is played, because a
        // tempo change on any track governs them all.
        all.tempos.insert(all.tempos.end(), track.tempos.begin(), track.tempos.end());
        all.endTick = std::max(all.endTick, track.endTick);
        for (const NoteChange& n : track.notes) {
            if (options.track != 0 && n.track != options.track) continue;
            if (options.channel != 0 && n.channel + 1u != options.channel) continue;
            // Channels are stored from 0 and asked for from 1, so asking for channel 10 selects
            // index 9 and keeps the drums without the percussion option.
            if (n.channel == kPercussionChannel && !options.percussion && options.channel != 10) {
                drumsLeftOut += n.on;
                continue;
            }
            notesIn += n.on;
            all.notes.push_back(n);
        }
    }
    if (notesIn == 0) {
        std::string what = "the file";
        if (options.track) what = "track " + std::to_string(options.track);
        if (options.channel) what += (options.track ? ", channel " : " on channel ") + std::to_string(options.channel);
        if (what == "the file") what = drumsLeftOut ? "the file (but its drums)" : "the file";
        throw InputError("", what + " has no notes" +
                                 (drumsLeftOut ? std::string("; song.percussion = true keeps its drums") : ""));
    }

    // At one tick, releases come before new notes so that a key struck again
    // sounds again.
    std::stable_sort(all.notes.begin(), all.notes.end(), [](const NoteChange& a, const NoteChange& b) {
        return a.tick != b.tick ? a.tick < b.tick : (!a.on && b.on);
    });
    const TempoMap tempo(std::move(all.tempos), data.division);
    const Fine windowStart = options.start ? secondsToFine(*options.start) : 0;
    const Fine windowEnd = options.end ? secondsToFine(*options.end) : kFineLimit;
    // A time of the file as a time of the song.
    const auto songTime = [&](uint64_t tick) {
        // Times before the window become 0 and times after it the window's length, so segments
        // outside it shrink to nothing. The inner max keeps the bounds in order, as std::clamp
        // requires, when the end lies before the start.
        return std::clamp(tempo.fineAt(tick), windowStart, std::max(windowStart, windowEnd)) - windowStart;
    };
    // Whether a note released at `tick` could have sounded in the window.
    const auto inside = [&](uint64_t tick) {
        const Fine t = tempo.fineAt(tick);
        return t > windowStart && t <= windowEnd;
    };

    MidiSong song;
    // With this limit overflowed() stays false, so the whole song is counted; the builder's own
    // time limit bounds its size.
    SongBuilder builder(SIZE_MAX - 1);
    // held counts the strikes of a key on each channel, and sounding is their sum over the
    // channels, so a release on one channel leaves the same key sounding on another.
    std::array<std::array<uint16_t, 128>, 16> held{};
    std::array<unsigned, 128> sounding{};
    std::array<unsigned, 128> unheard{};  // of the instances held, those not heard yet
    size_t dropped = 0;
    unsigned moved = 0;
    std::vector<int> keys;  // of the open segment, lowest first; none: a rest
    uint64_t segmentStart = 0;

    // One tone of the open segment, up to `end`; a key that gets a tick of
    // its own has been heard.
    const auto tone = [&](int key, Fine end) {
        int k = key + options.transpose;
        while (k < 0) k += 12;
        while (k > 127) k -= 12;
        // Key 24 is C1, octave index 0. Lower keys keep their semitone and go up to that octave:
        // key 21 gives 21 / 12 - 2 = -1, raised to 0, with semitone 9.
        int octave = k / 12 - 2;
        while (octave < 0) octave += 1;
        while (octave >= static_cast<int>(kOctaves)) octave -= 1;
        const size_t before = builder.events().size();
        builder.toneUntil(end, static_cast<unsigned>(octave), static_cast<unsigned>(k % 12), kLegato,
                          SongBuilder::Short::Drop);
        // The builder adds no event for a tone that rounds to no tick, so a grown list is the
        // proof that the key was heard.
        if (builder.events().size() != before) unheard[key] = 0;
    };
    const auto closeSegment = [&](uint64_t tick) {
        const Fine from = songTime(segmentStart), to = songTime(tick);
        if (keys.empty()) {
            builder.restUntil(to, SongBuilder::Short::Drop);
        } else if (options.chords == MidiChords::Top || keys.size() == 1) {
            tone(keys.back(), to);
        } else {
            // Each key in turn for a tick, from the lowest, until the chord changes.
            for (size_t step = 1;; ++step) {
                // Ends are counted from the segment's start, so the steps don't drift. Two keys
                // over 3 ticks play low, high, low, and the last step is shortened to stop at the
                // change.
                const Fine end = std::min<Fine>(to, from + step * kFinePerTick);
                tone(keys[(step - 1) % keys.size()], end);
                if (end == to) break;
            }
        }
    };

    // Each pass takes all changes at one tick together, so a chord struck at once opens one
    // segment and not one for each key.
    for (size_t i = 0; i < all.notes.size() && !builder.overflowed();) {
        const uint64_t tick = all.notes[i].tick;
        int highestStruck = -1;
        bool struck = false;
        std::vector<int> before = keys;
        // The segment up to this tick, as it stood.
        const bool wasOpen = tick > 0 || !keys.empty();
        for (; i < all.notes.size() && all.notes[i].tick == tick; ++i) {
            const NoteChange& n = all.notes[i];
            uint16_t& count = held[n.channel][n.key];
            if (n.on) {
                // A full counter ignores the strike, in all three counts alike, instead of
                // wrapping to 0.
                if (count == 0xFFFF) continue;
                ++count;
                ++sounding[n.key];
                ++unheard[n.key];
                struck = true;
                highestStruck = std::max(highestStruck, static_cast<int>(n.key));
            } else if (count > 0) {
                // Reached only for a key that is held; a release without a strike is ignored, or
                // the unsigned counts would wrap.
                --count;
                --sounding[n.key];
            }
        }
        std::vector<int> now;
        for (int k = 0; k < 128; ++k)
            if (sounding[k]) now.push_back(k);
        const int top = now.empty() ? -1 : now.back();
        const int current = before.empty() ? -1 : before.back();
        // In Top mode a key moving below the highest one leaves the tone running, while striking
        // the top key again splits it into two events. An arpeggio starts over from its lowest key
        // at each strike or change of keys.
        const bool change = options.chords == MidiChords::Top ? top != current || (top >= 0 && highestStruck == top)
                                                              : now != before || struck;
        if (change) {
            // closeSegment reads keys and segmentStart, so it must run before both are replaced.
            if (wasOpen) closeSegment(tick);
            keys = now;
            segmentStart = tick;
            if (!keys.empty() && keys.back() + options.transpose < 24) ++moved;
        }
        // Instances released before they were ever heard are dropped; those
        // released outside the window were cut, not dropped.
        const bool inWindow = inside(tick);
        for (int k = 0; k < 128; ++k) {
            // Runs after the segment is closed, when the keys it sounded are already marked as
            // heard. If key 60 is held under 64 and released first, it has unheard 1 and sounding
            // 0, so one note is dropped.
            if (unheard[k] > sounding[k]) {
                if (inWindow) dropped += unheard[k] - sounding[k];
                unheard[k] = sounding[k];
            }
        }
    }
    // The notes can't be empty here, since notesIn is above 0. Keys never released last until this
    // tick.
    const uint64_t lastTick = std::max(all.endTick, all.notes.back().tick);
    closeSegment(lastTick);
    if (inside(lastTick))
        for (int k = 0; k < 128; ++k) dropped += unheard[k];

    song.events = builder.events();
    if (song.events.empty()) {
        throw InputError("", options.start || options.end
                                 ? "no note of the song lies between song.start and song.end"
                                 : "no note of the song is long enough to sound");
    }
    size_t notesInWindow = 0;
    for (const NoteChange& n : all.notes) {
        const Fine t = tempo.fineAt(n.tick);
        // A strike at the window's start counts and one at its end doesn't; for releases, inside()
        // has it the other way round.
        notesInWindow += n.on && t >= windowStart && t < windowEnd;
    }
    if (dropped) {
        song.warnings.push_back(
            thousands(dropped) + " of " + thousands(notesInWindow) + " notes are never heard: " +
            (options.chords == MidiChords::Top
                 ? "a higher note sounds over them, or they are shorter than a timer tick (song.chords "
                   "= \"arpeggio\" plays the notes of a chord in turn)"
                 : "their chords, or they, are too short to give each note a timer tick"));
    }
    if (drumsLeftOut) {
        song.warnings.push_back("channel 10 (drums): " + thousands(drumsLeftOut) +
                                " notes left out (song.percussion = true keeps them)");
    }
    if (moved) {
        song.warnings.push_back(std::to_string(moved) + " notes below C1 were moved up by octaves into the speaker's range");
    }
    return song;
}

}  // namespace intro::authoring
