/*
 * Moves a song between three forms: a NoteList in memory, a text with one event on a line, and the
 * song area of an image. formatNoteList and parseNoteList handle the text, readSong and writeSong
 * the image. Beside the events, a list carries the header bytes, so they pass through an edit of
 * the text unchanged. The names and tick counts in the text stand after a "#" and are ignored when
 * it is read back; only the numbers count.
 */
#include "authoring/song/note_list.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "authoring/common/input_error.h"
#include "image/layout.h"

namespace intro::authoring {

using namespace layout;

namespace {

constexpr char kHex[] = "0123456789abcdef";

std::string hexByte(uint8_t b) { return {kHex[b >> 4], kHex[b & 15]}; }

// The carriage return is included so that lines ending in CR LF read the same as those ending in
// LF.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The whitespace-separated fields of a line, with their columns.
struct Field {
    // A view into the text being parsed, valid only while that text lives.
    std::string_view text;
    size_t column;
};

// A "#" ends a field even without a space before it, so "3 a1 96#x" still has three fields.
// Columns count bytes from 1.
std::vector<Field> splitFields(std::string_view line) {
    std::vector<Field> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size() || line[i] == '#') break;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i]) && line[i] != '#') ++i;
        fields.push_back({line.substr(start, i - start), start + 1});
    }
    return fields;
}

unsigned parseField(const Field& f, size_t line, int base, unsigned max, const char* what) {
    unsigned value = 0;
    const char* end = f.text.data() + f.text.size();
    const auto [ptr, ec] = std::from_chars(f.text.data(), end, value, base);
    // The whole field has to be digits of the given base: from_chars stops at the first other
    // character, so "12x" fails on ptr, and a number too big for unsigned fails on ec. It accepts
    // no plus sign or 0x prefix.
    if (ec != std::errc() || ptr != end || value > max) {
        throw InputError(linePlace(line, f.column),
                         "'" + std::string(f.text) + "' is not " + what);
    }
    return value;
}

}  // namespace

// Takes the octave from 0 as events store it and shows it from 1: octave 3 with semitone 9 is
// "A4".
std::string noteName(unsigned octave, unsigned semitone) {
    static constexpr const char* kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return std::string(kNames[semitone % 12]) + std::to_string(octave + 1);
}

std::string formatNoteList(const NoteList& list) {
    std::string out = "# octave, pitch (hex: semitone + 1, articulation), length in 48ths of a tick\n";
    // A header of zeros is left out, and parseNoteList accepts a list without the line.
    if (std::any_of(list.header.begin(), list.header.end(), [](uint8_t b) { return b != 0; })) {
        out += "header";
        for (const uint8_t b : list.header) out += " " + hexByte(b);
        out += "\n";
    }
    for (const NoteEvent& e : list.events) {
        out += std::to_string(e.octave) + " " + hexByte(e.pitch) + " " + std::to_string(e.length);
        // An event of octave 3, pitch a1 and length 100 has high = 10, so semitone 9, and gets the
        // remark "A4 a1, 2 ticks + 4/48".
        const unsigned high = e.pitch >> 4;
        const unsigned ticks = e.length / 48;
        out += "  # ";
        // No semitone matches 13 to 15, so these are labelled as rests too; the pitch byte before
        // the remark still keeps the exact value.
        if (high == 0 || high > 12) {
            out += "rest";
        } else {
            out += noteName(e.octave, high - 1) + " a" + std::to_string(e.pitch & 15);
        }
        out += ", " + std::to_string(ticks) + (ticks == 1 ? " tick" : " ticks");
        if (e.length % 48) out += " + " + std::to_string(e.length % 48) + "/48";
        out += "\n";
    }
    return out;
}

NoteList parseNoteList(std::string_view text) {
    NoteList list;
    size_t lineNumber = 0;
    bool sawHeader = false;
    while (!text.empty()) {
        ++lineNumber;
        const size_t nl = text.find('\n');
        // Without a line break nl is npos, and substr then takes all that is left, so the last
        // line needs no break at its end.
        const std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        const std::vector<Field> fields = splitFields(line);
        // Blank lines and pure comments are passed over, but they have been counted, so errors
        // name the line the author sees.
        if (fields.empty()) continue;
        if (fields[0].text == "header") {
            if (sawHeader || !list.events.empty()) {
                throw InputError(linePlace(lineNumber, fields[0].column), "the header line must come once, before the notes");
            }
            // The extra field is the word "header" itself.
            if (fields.size() != kUnreadHeaderBytes + 1) {
                throw InputError(linePlace(lineNumber, fields[0].column),
                                 "a header line holds 34 bytes, this one " + std::to_string(fields.size() - 1));
            }
            for (size_t i = 0; i < kUnreadHeaderBytes; ++i) {
                list.header[i] = static_cast<uint8_t>(parseField(fields[i + 1], lineNumber, 16, 255, "a hex byte"));
            }
            sawHeader = true;
            continue;
        }
        if (fields.size() != 3) {
            throw InputError(linePlace(lineNumber, fields[0].column),
                             "a note line holds octave, pitch and length; this one has " +
                                 std::to_string(fields.size()) + " fields");
        }
        // Tested before the event is added, so the list never grows past what writeSong accepts.
        if (list.events.size() == kMaxSongNotes) {
            throw InputError(linePlace(lineNumber, fields[0].column), "more than 2,491 notes, the most an image holds");
        }
        NoteEvent e;
        // Any byte is allowed, not just the octaves a note can have, so a list taken from an image
        // can be read back whatever it holds.
        e.octave = static_cast<uint8_t>(parseField(fields[0], lineNumber, 10, 255, "an octave 0 to 255"));
        // parseField alone would let "a" or "0a1" through, as both have values within a byte.
        if (fields[1].text.size() != 2) {
            throw InputError(linePlace(lineNumber, fields[1].column),
                             "'" + std::string(fields[1].text) + "' is not a pitch of two hex digits");
        }
        e.pitch = static_cast<uint8_t>(parseField(fields[1], lineNumber, 16, 255, "a pitch of two hex digits"));
        e.length = static_cast<uint16_t>(parseField(fields[2], lineNumber, 10, 65535, "a length 0 to 65535"));
        list.events.push_back(e);
    }
    return list;
}

NoteList readSong(const IntroImage& image) {
    NoteList list;
    for (size_t i = 0; i < kUnreadHeaderBytes; ++i) {
        // The header bytes lie on both sides of a gap of two: index 19 is at offset 19, index 20
        // at offset 22. writeSong uses the same mapping, and the two must agree.
        list.header[i] = image.u8(kSong + (i < 20 ? i : i + 2));
    }
    // A count in the image above the limit is cut down, so the loop stays within the event area.
    const size_t count = std::min<size_t>(kSongNoteCount.get(image), kMaxSongNotes);
    for (size_t i = 0; i < count; ++i) {
        // An event is an octave byte, a pitch byte and a 16-bit length at offset 2.
        const size_t at = kNoteEvents + kNoteEventSize * i;
        list.events.push_back({image.u8(at), image.u8(at + 1), image.u16(at + 2)});
    }
    return list;
}

void writeSong(IntroImage& image, const NoteList& list) {
    // Comes before the first write, so an oversized list leaves the image as it was; it also
    // ensures that the count fits in 16 bits.
    if (list.events.size() > kMaxSongNotes) throw std::length_error("more NoteEvents than the song area holds");
    for (size_t i = 0; i < kUnreadHeaderBytes; ++i) image.setU8(kSong + (i < 20 ? i : i + 2), list.header[i]);
    kSongNoteCount.set(image, static_cast<uint16_t>(list.events.size()));
    // Goes through all slots, not just the used ones: those after the last event get a default
    // NoteEvent, so no notes of a longer earlier song remain.
    for (size_t i = 0; i < kMaxSongNotes; ++i) {
        const size_t at = kNoteEvents + kNoteEventSize * i;
        const NoteEvent e = i < list.events.size() ? list.events[i] : NoteEvent{};
        image.setU8(at, e.octave);
        image.setU8(at + 1, e.pitch);
        image.setU16(at + 2, e.length);
    }
}

}  // namespace intro::authoring
