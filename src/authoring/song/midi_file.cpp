/*
 * Parses a MIDI file into tracks of changes at absolute ticks, and turns such ticks into exact
 * times. readMidiFile checks the header and walks the chunks, giving each track chunk to readTrack
 * through a ByteReader confined to that chunk. TempoMap is built afterwards from the collected
 * tempo changes and the header's division, and relies on the checks here that neither the division
 * nor its ticks a frame are 0.
 */
#include "authoring/song/midi_file.h"

#include <algorithm>

#include "authoring/common/input_error.h"

namespace intro::authoring::midi_file {

namespace {

constexpr uint32_t kDefaultTempo = 500000;  // microseconds a quarter note: 120 a minute

// A cursor over part of the file. Positions count from the start of the file, not of the part, so
// the errors give offsets in the file.
class ByteReader {
public:
    ByteReader(std::span<const uint8_t> data, size_t begin, size_t end, std::string what)
        : data_(data), pos_(begin), end_(end), what_(std::move(what)) {}

    size_t pos() const { return pos_; }
    bool atEnd() const { return pos_ >= end_; }
    void need(size_t n) const {
        // If pos_ were past end_, the unsigned subtraction would wrap to a huge number; the second
        // test covers that.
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
        // The most significant byte comes first: 07 A1 20 reads as 500,000. More than four bytes
        // would not fit.
        for (unsigned i = 0; i < bytes; ++i) v = v << 8 | data_[pos_++];
        return v;
    }
    // A variable-length quantity: at most four bytes of seven bits.
    uint32_t vlq() {
        const size_t start = pos_;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = u8();
            // The high bit says that another byte follows: 81 48 gives 1 x 128 + 72 = 200.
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

void readTrack(ByteReader& r, unsigned track, TrackData& out) {
    uint64_t tick = 0;
    uint8_t status = 0;
    while (!r.atEnd()) {
        // The file stores the time since the previous event; the sum is kept in 64 bits so that
        // many long gaps can't overflow it.
        tick += r.vlq();
        out.endTick = std::max(out.endTick, tick);
        uint8_t b = r.u8();
        if (b == 0xFF) {
            const size_t at = r.pos() - 1;
            const uint8_t type = r.u8();
            const uint32_t length = r.vlq();
            // Bytes left in the chunk don't matter, because readMidiFile finds the next chunk by
            // the announced length.
            if (type == 0x2F) return;  // end of track
            // The first name that isn't empty is kept; later ones, and those over 256 bytes, fall
            // through to the skip.
            if (type == 0x03 && out.name.empty() && length <= 256) {
                for (uint32_t i = 0; i < length; ++i) out.name += static_cast<char>(r.u8());
            } else if (type == 0x51) {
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
            // System exclusive data is passed over by its length. Like the events above, it leaves
            // status as it was.
            r.skip(r.vlq());
            continue;
        }
        // A byte with the high bit set is a new status. Otherwise b is already the first data byte
        // and the last status holds: after 90 3C 40, the bytes 3E 40 strike a second key.
        if (b & 0x80) {
            if (b >= 0xF0) throw InputError(bytePlace(r.pos() - 1), "system message " + std::to_string(b) + " inside a track");
            status = b;
            b = r.u8();
        } else if (status == 0) {
            throw InputError(bytePlace(r.pos() - 1), "a data byte with no status before it");
        }
        const uint8_t kind = status & 0xF0;
        const auto channel = static_cast<uint8_t>(status & 0x0F);
        if (kind == 0xC0) out.programs.push_back({tick, channel, static_cast<uint8_t>(b & 0x7F)});
        if (kind == 0xC0 || kind == 0xD0) continue;  // one data byte, already read
        // The remaining kinds have two data bytes. Both must be read even when the event is
        // ignored, or the next time would be read from the wrong place.
        const uint8_t second = r.u8();
        if (kind == 0x80 || kind == 0x90) {
            // A note-on with velocity 0 is a release by the MIDI standard.
            const bool on = kind == 0x90 && second != 0;
            out.notes.push_back({tick, on, channel, static_cast<uint8_t>(b & 0x7F), track});
        }
    }
}

}  // namespace

TempoMap::TempoMap(std::vector<TempoChange> changes, uint16_t division) : division_(division) {
    // The sort is stable so that, of several changes at one tick, the last in the list wins: their
    // marks have the same elapsed time, and fineAt picks the last of them.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    // The exact time at each change, as microseconds times the division.
    WideTime elapsed = 0;
    uint64_t at = 0;
    uint32_t tempo = kDefaultTempo;
    for (const TempoChange& c : changes) {
        // The stretch up to a change runs at the tempo before it, so elapsed is added to before
        // tempo is replaced.
        elapsed += WideTime{c.tick - at} * tempo;
        at = c.tick;
        tempo = c.microsPerQuarter;
        marks_.push_back({at, tempo, elapsed});
    }
}

Fine TempoMap::fineAt(uint64_t tick) const {
    WideTime fine = 0;
    if (division_ & 0x8000) {
        // SMPTE: frames a second (29 stands for 29.97) and ticks a frame.
        const unsigned fps = 256u - (division_ >> 8);
        const unsigned perFrame = division_ & 0xFF;
        // A rate of 29 is taken as 30000/1001 frames a second, as a fraction so that the time
        // stays exact until the one division.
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
            // With division 480 and the tempo going from 500,000 to 250,000 at tick 480, tick 960
            // gives 240,000,000 + 480 x 250,000 = 360,000,000, which is 750,000 microseconds.
            microsTimesDivision = m.elapsed + WideTime{tick - m.tick} * m.tempo;
        }
        fine = microsTimesDivision * kFinePerSecond / (WideTime{1000000} * division_);
    }
    // Clamped while still 128 bits wide; narrowing first could turn a huge time into a small one.
    return fine > kFineLimit ? kFineLimit : static_cast<Fine>(fine);
}

MidiFileData readMidiFile(std::span<const uint8_t> file) {
    ByteReader header(file, 0, file.size(), "the file header");
    // The size is tested first so that a tiny file is reported as not MIDI, and not as one that
    // ends inside its header.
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
    // A header may be longer than the six bytes used here; the rest is stepped over so that the
    // first chunk is found.
    header.skip(headerLength - 6);

    MidiFileData out{format, division, {}};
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
            // Undoes the loop's increment, so t numbers track chunks alone. The loop still ends:
            // each chunk uses up at least its 8 header bytes, and reading past the file throws.
            --t;
            continue;
        }
        // Ending the reader at the chunk's end makes an event that runs over it an error, where it
        // would otherwise read into the next chunk.
        ByteReader r(file, body, body + length, "track " + std::to_string(t));
        readTrack(r, t, out.tracks.emplace_back());
    }
    return out;
}

}  // namespace intro::authoring::midi_file
