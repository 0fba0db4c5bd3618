#include "authoring/song/midi.h"

#include <algorithm>
#include <array>

#include "authoring/common/input_error.h"
#include "authoring/common/number_text.h"

namespace intro::authoring {

namespace {

constexpr uint32_t kDefaultTempo = 500000;  // microseconds a quarter note: 120 a minute
constexpr unsigned kPercussionChannel = 9;

Fine secondsToFine(double seconds) {
    if (!(seconds > 0)) return 0;
    const double fine = seconds * static_cast<double>(kFinePerSecond);
    return fine >= static_cast<double>(kFineLimit) ? kFineLimit : static_cast<Fine>(fine);
}

class ByteReader {
public:
    ByteReader(std::span<const uint8_t> data, size_t begin, size_t end, std::string what)
        : data_(data), pos_(begin), end_(end), what_(std::move(what)) {}

    size_t pos() const { return pos_; }
    bool atEnd() const { return pos_ >= end_; }
    void need(size_t n) const {
        if (end_ - pos_ < n || pos_ > end_) {
            throw InputError(bytePlace(pos_), "the file ends inside " + what_);
        }
    }
    uint8_t u8() {
        need(1);
        return data_[pos_++];
    }
    uint32_t be(unsigned bytes) {
        need(bytes);
        uint32_t v = 0;
        for (unsigned i = 0; i < bytes; ++i) v = v << 8 | data_[pos_++];
        return v;
    }
    // A variable-length quantity: at most four bytes of seven bits.
    uint32_t vlq() {
        const size_t start = pos_;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = u8();
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80)) return v;
        }
        throw InputError(bytePlace(start), "a variable-length number in " + what_ + " runs past four bytes");
    }
    void skip(size_t n) {
        need(n);
        pos_ += n;
    }

private:
    std::span<const uint8_t> data_;
    size_t pos_;
    size_t end_;
    std::string what_;
};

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

struct TrackData {
    std::vector<NoteChange> notes;
    std::vector<TempoChange> tempos;
    uint64_t endTick = 0;
};

void readTrack(ByteReader& r, unsigned track, TrackData& out) {
    uint64_t tick = 0;
    uint8_t status = 0;
    while (!r.atEnd()) {
        tick += r.vlq();
        out.endTick = std::max(out.endTick, tick);
        uint8_t b = r.u8();
        if (b == 0xFF) {
            const size_t at = r.pos() - 1;
            const uint8_t type = r.u8();
            const uint32_t length = r.vlq();
            if (type == 0x2F) return;  // end of track
            if (type == 0x51) {
                if (length != 3) throw InputError(bytePlace(at), "a tempo event holds " + std::to_string(length) + " bytes, not 3");
                const uint32_t tempo = r.be(3);
                if (tempo == 0) throw InputError(bytePlace(at), "a tempo of 0 microseconds a quarter note");
                out.tempos.push_back({tick, tempo});
            } else {
                r.skip(length);
            }
            continue;
        }
        if (b == 0xF0 || b == 0xF7) {
            r.skip(r.vlq());
            continue;
        }
        if (b & 0x80) {
            if (b >= 0xF0) throw InputError(bytePlace(r.pos() - 1), "system message " + std::to_string(b) + " inside a track");
            status = b;
            b = r.u8();
        } else if (status == 0) {
            throw InputError(bytePlace(r.pos() - 1), "a data byte with no status before it");
        }
        const uint8_t kind = status & 0xF0;
        const auto channel = static_cast<uint8_t>(status & 0x0F);
        if (kind == 0xC0 || kind == 0xD0) continue;  // one data byte, already read
        const uint8_t second = r.u8();
        if (kind == 0x80 || kind == 0x90) {
            const bool on = kind == 0x90 && second != 0;
            out.notes.push_back({tick, on, channel, static_cast<uint8_t>(b & 0x7F), track});
        }
    }
}

// Exact times of ticks: microseconds times the division, through the tempo map.
class TempoMap {
public:
    TempoMap(std::vector<TempoChange> changes, uint16_t division) : division_(division) {
        std::stable_sort(changes.begin(), changes.end(),
                         [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
        // The exact time at each change, as microseconds times the division.
        WideTime elapsed = 0;
        uint64_t at = 0;
        uint32_t tempo = kDefaultTempo;
        for (const TempoChange& c : changes) {
            elapsed += WideTime{c.tick - at} * tempo;
            at = c.tick;
            tempo = c.microsPerQuarter;
            marks_.push_back({at, tempo, elapsed});
        }
    }

    Fine fineAt(uint64_t tick) const {
        WideTime fine = 0;
        if (division_ & 0x8000) {
            // SMPTE: frames a second (29 stands for 29.97) and ticks a frame.
            const unsigned fps = 256u - (division_ >> 8);
            const unsigned perFrame = division_ & 0xFF;
            const WideTime num = WideTime{tick} * kFinePerSecond * (fps == 29 ? 1001 : 1);
            const WideTime den = WideTime{fps == 29 ? 30000u : fps} * perFrame;
            fine = num / den;
        } else {
            // The last change at or before the tick (a change at the tick
            // itself makes no difference to its time).
            auto after = std::upper_bound(marks_.begin(), marks_.end(), tick,
                                          [](uint64_t t, const Mark& m) { return t < m.tick; });
            WideTime microsTimesDivision = WideTime{tick} * kDefaultTempo;
            if (after != marks_.begin()) {
                const Mark& m = *(after - 1);
                microsTimesDivision = m.elapsed + WideTime{tick - m.tick} * m.tempo;
            }
            fine = microsTimesDivision * kFinePerSecond / (WideTime{1000000} * division_);
        }
        return fine > kFineLimit ? kFineLimit : static_cast<Fine>(fine);
    }

private:
    struct Mark {
        uint64_t tick;
        uint32_t tempo;
        WideTime elapsed;
    };
    std::vector<Mark> marks_;
    uint16_t division_;
};

}  // namespace

MidiSong parseMidi(std::span<const uint8_t> file, const MidiOptions& options) {
    ByteReader header(file, 0, file.size(), "the file header");
    if (file.size() < 4 || header.be(4) != 0x4D546864) {  // "MThd"
        throw InputError(bytePlace(0), "not a standard MIDI file (no MThd header)");
    }
    const uint32_t headerLength = header.be(4);
    if (headerLength < 6) throw InputError(bytePlace(4), "the MThd header is " + std::to_string(headerLength) + " bytes, not 6");
    const auto format = static_cast<uint16_t>(header.be(2));
    const auto trackCount = static_cast<uint16_t>(header.be(2));
    const auto division = static_cast<uint16_t>(header.be(2));
    if (format > 1) throw InputError(bytePlace(8), "MIDI format " + std::to_string(format) + "; only formats 0 and 1 are read");
    if (division == 0) throw InputError(bytePlace(12), "a division of 0 ticks a quarter note");
    if ((division & 0x8000) && (division & 0xFF) == 0) throw InputError(bytePlace(12), "an SMPTE division of 0 ticks a frame");
    header.skip(headerLength - 6);
    if (options.track > trackCount) {
        throw InputError("", "track " + std::to_string(options.track) + " asked for; the file has " +
                                 std::to_string(trackCount));
    }

    TrackData all;
    size_t drumsLeftOut = 0, notesIn = 0;  // note-ons
    size_t pos = header.pos();
    for (unsigned t = 1; t <= trackCount; ++t) {
        ByteReader chunk(file, pos, file.size(), "the header of track " + std::to_string(t));
        const uint32_t id = chunk.be(4);
        const uint32_t length = chunk.be(4);
        const size_t body = chunk.pos();
        if (file.size() - body < length) {
            throw InputError(bytePlace(pos), "the file ends inside track " + std::to_string(t) + " (" +
                                                 std::to_string(length) + " bytes announced, " +
                                                 std::to_string(file.size() - body) + " there)");
        }
        pos = body + length;
        if (id != 0x4D54726B) {  // not "MTrk": an unknown chunk, skipped as the format allows
            --t;
            continue;
        }
        ByteReader r(file, body, body + length, "track " + std::to_string(t));
        TrackData track;
        readTrack(r, t, track);
        all.tempos.insert(all.tempos.end(), track.tempos.begin(), track.tempos.end());
        all.endTick = std::max(all.endTick, track.endTick);
        for (const NoteChange& n : track.notes) {
            if (options.track != 0 && n.track != options.track) continue;
            if (options.channel != 0 && n.channel + 1u != options.channel) continue;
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
    const TempoMap tempo(std::move(all.tempos), division);
    const Fine windowStart = options.start ? secondsToFine(*options.start) : 0;
    const Fine windowEnd = options.end ? secondsToFine(*options.end) : kFineLimit;
    // A time of the file as a time of the song.
    const auto songTime = [&](uint64_t tick) {
        return std::clamp(tempo.fineAt(tick), windowStart, std::max(windowStart, windowEnd)) - windowStart;
    };
    // Whether a note released at `tick` could have sounded in the window.
    const auto inside = [&](uint64_t tick) {
        const Fine t = tempo.fineAt(tick);
        return t > windowStart && t <= windowEnd;
    };

    MidiSong song;
    SongBuilder builder(SIZE_MAX - 1);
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
        int octave = k / 12 - 2;
        while (octave < 0) octave += 1;
        while (octave >= static_cast<int>(kOctaves)) octave -= 1;
        const size_t before = builder.events().size();
        builder.toneUntil(end, static_cast<unsigned>(octave), static_cast<unsigned>(k % 12), kLegato,
                          SongBuilder::Short::Drop);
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
                const Fine end = std::min<Fine>(to, from + step * kFinePerTick);
                tone(keys[(step - 1) % keys.size()], end);
                if (end == to) break;
            }
        }
    };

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
                if (count == 0xFFFF) continue;
                ++count;
                ++sounding[n.key];
                ++unheard[n.key];
                struck = true;
                highestStruck = std::max(highestStruck, static_cast<int>(n.key));
            } else if (count > 0) {
                --count;
                --sounding[n.key];
            }
        }
        std::vector<int> now;
        for (int k = 0; k < 128; ++k)
            if (sounding[k]) now.push_back(k);
        const int top = now.empty() ? -1 : now.back();
        const int current = before.empty() ? -1 : before.back();
        const bool change = options.chords == MidiChords::Top ? top != current || (top >= 0 && highestStruck == top)
                                                              : now != before || struck;
        if (change) {
            if (wasOpen) closeSegment(tick);
            keys = now;
            segmentStart = tick;
            if (!keys.empty() && keys.back() + options.transpose < 24) ++moved;
        }
        // Instances released before they were ever heard are dropped; those
        // released outside the window were cut, not dropped.
        const bool inWindow = inside(tick);
        for (int k = 0; k < 128; ++k) {
            if (unheard[k] > sounding[k]) {
                if (inWindow) dropped += unheard[k] - sounding[k];
                unheard[k] = sounding[k];
            }
        }
    }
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
