/*
 * Reads a song in MML text one command at a time and hands its notes and rests to a SongBuilder.
 * Tempo, default length, octave and articulation are kept between commands, and each note takes
 * the values in force when it is read. A command saves its line and column before it reads
 * further, so that an error found later can still point at its start. Reading stops at the end of
 * the text, at the first error, which is thrown as InputError, or once a given event limit is
 * passed.
 */
#include "authoring/song/mml.h"

#include <cctype>
#include <optional>
#include <string>

#include "authoring/common/input_error.h"

namespace intro::authoring {

namespace {

// 2^-dots x (2^(dots + 1) - 1) of a note: each dot adds half of the last.
constexpr unsigned kMaxDots = 8;

class MmlReader {
public:
    // The builder's limit is the cut when there is one, otherwise the most an image holds, so
    // checkRoom handles both through the same overflow test.
    MmlReader(std::string_view text, std::optional<size_t> cutAfter)
        : text_(text), cutAfter_(cutAfter), song_(cutAfter.value_or(kMaxSongNotes)) {}

    std::vector<NoteEvent> run() {
        while (!cut_ && skipBlank()) command();
        std::vector<NoteEvent> events = song_.events();
        // Overflow is noticed after a note has been handed to the builder, so the list is set to
        // exactly the wanted size here. cut_ is set only when cutAfter_ has a value.
        if (cut_) events.resize(*cutAfter_);
        return events;
    }
    bool cut() const { return cut_; }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    // Gives letters in upper case and a null character at the end, so callers can compare without
    // testing for the end first. The cast matters because toupper is undefined for negative
    // values.
    char peek() const {
        return atEnd() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_])));
    }

    void advance() {
        if (atEnd()) return;
        const auto c = static_cast<unsigned char>(text_[pos_++]);
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column_;  // continuation bytes of UTF-8 do not start a column
        }
    }

    // Skips spaces, separators and comments; false at the end of the text.
    bool skipBlank() {
        for (;;) {
            if (atEnd()) return false;
            const char c = peek();
            // The comment stops before its line break, which the next turn skips as white space
            // and advance counts as a new line.
            if (c == '\'') {
                while (!atEnd() && peek() != '\n') advance();
            } else if (std::isspace(static_cast<unsigned char>(c)) || c == ';') {
                advance();
            } else {
                return true;
            }
        }
    }

    [[noreturn]] void fail(size_t line, size_t column, const std::string& reason) const {
        throw InputError(linePlace(line, column), reason);
    }
    [[noreturn]] void failHere(const std::string& reason) const { fail(line_, column_, reason); }

    // Returns nothing, rather than failing, when no digit follows; duration needs that to fall
    // back on the default length.
    std::optional<unsigned> number() {
        skipBlank();
        if (!std::isdigit(static_cast<unsigned char>(peek()))) return std::nullopt;
        unsigned value = 0;
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            value = value * 10 + static_cast<unsigned>(peek() - '0');
            // Testing after each digit keeps value below 100,000 before the next multiplication,
            // so it cannot overflow however many digits follow.
            if (value > 99999) failHere("number too large");
            advance();
        }
        return value;
    }

    // Both bounds are allowed values. The place reported is the one right after the command
    // letter, which has already been read.
    unsigned requiredNumber(char command, unsigned low, unsigned high) {
        const size_t line = line_, column = column_;
        const auto n = number();
        if (!n) fail(line, column, std::string(1, command) + " needs a number");
        if (*n < low || *n > high) {
            fail(line, column,
                 std::string(1, command) + " " + std::to_string(*n) + " is outside " +
                     std::to_string(low) + " to " + std::to_string(high));
        }
        return *n;
    }

    // The optional length and dots after a note or rest, as a duration.
    Fine duration() {
        const size_t line = line_, column = column_;
        // Dots apply to the default length too: after L4, "C." is a dotted quarter.
        unsigned length = defaultLength_;
        if (const auto n = number()) {
            if (*n < 1 || *n > 64) fail(line, column, "length " + std::to_string(*n) + " is outside 1 to 64");
            length = *n;
        }
        unsigned dots = 0;
        while (skipBlank() && peek() == '.') {
            if (++dots > kMaxDots) failHere("more than 8 dots");
            advance();
        }
        // A whole note lasts 240 / tempo seconds.
        using Wide = WideTime;
        // At T120 a quarter with one dot gives 240 x 3 over 120 x 4 x 2, or 720 / 960 = 0.75
        // seconds. All products are formed before the single division, so rounding down happens
        // once.
        const Wide numerator = Wide{240} * kFinePerSecond * ((Wide{2} << dots) - 1);
        const Wide denominator = Wide{tempo_} * length * (Wide{1} << dots);
        return static_cast<Fine>(numerator / denominator);
    }

    // A flat or sharp may leave the octave: O4 C- arrives as index 3 and semitone -1 and becomes
    // index 2 and semitone 11, which is O3 B.
    void play(size_t line, size_t column, int octaveIndex, int semitone) {
        while (semitone < 0) semitone += 12, --octaveIndex;
        while (semitone > 11) semitone -= 12, ++octaveIndex;
        // The length is read before the range test, so a bad length is reported ahead of a note
        // out of range.
        const Fine length = duration();
        if (octaveIndex < 0 || octaveIndex >= static_cast<int>(kOctaves)) {
            fail(line, column, "the note is outside the speaker's range, O1 C to O9 B");
        }
        song_.toneUntil(song_.position() + length, static_cast<unsigned>(octaveIndex),
                        static_cast<unsigned>(semitone), articulation_, SongBuilder::Short::Keep);
        checkRoom(line, column);
    }

    void rest(size_t line, size_t column) {
        song_.restUntil(song_.position() + duration(), SongBuilder::Short::Keep);
        checkRoom(line, column);
    }

    // Must follow each note and rest. Past the limit, a requested cut ends the song quietly
    // through run, while without one it is an error at that command.
    void checkRoom(size_t line, size_t column) {
        if (!song_.overflowed()) return;
        if (cutAfter_) {
            cut_ = true;
            return;
        }
        fail(line, column,
             "the song passes 2,491 notes here, the most an image holds (song.max_notes = 2491 "
             "ends it there)");
    }

    void command() {
        const size_t line = line_, column = column_;
        const char c = peek();
        advance();
        switch (c) {
            case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G': {
                // Counted from C, though the letters start at A: 'A' is 9 semitones above C, and
                // 'C' itself is 0.
                static constexpr int kSemitoneOf[7] = {9, 11, 0, 2, 4, 5, 7};  // A to G
                int semitone = kSemitoneOf[c - 'A'];
                skipBlank();
                if (peek() == '#' || peek() == '+') {
                    ++semitone;
                    advance();
                } else if (peek() == '-') {
                    --semitone;
                    advance();
                }
                play(line, column, octave_ - 1, semitone);
                break;
            }
            case 'N': {
                const unsigned n = requiredNumber('N', 0, 120);
                if (n == 0) {
                    rest(line, column);
                } else if (n <= 12) {
                    fail(line, column, "N " + std::to_string(n) + " lies in O0, below the speaker's range");
                } else {
                    // N 13 gives index 0 and semitone 0, the lowest note, O1 C; N 120 gives index
                    // 8 and semitone 11, O9 B.
                    play(line, column, static_cast<int>((n - 1) / 12) - 1, static_cast<int>((n - 1) % 12));
                }
                break;
            }
            case 'P': case 'R': rest(line, column); break;
            case 'T': tempo_ = requiredNumber('T', 32, 255); break;
            case 'L': defaultLength_ = requiredNumber('L', 1, 64); break;
            case 'O': octave_ = static_cast<int>(requiredNumber('O', 1, 9)); break;
            case '<':
                // The arrows may go one octave past what O accepts at either end, since an
                // accidental can bring a note back: B# in O0 is O1 C, and C- in O10 is O9 B. Other
                // notes there are refused by play.
                if (--octave_ < 0) fail(line, column, "< goes below O0");
                break;
            case '>':
                if (++octave_ > 10) fail(line, column, "> goes above O10");
                break;
            case 'M': {
                skipBlank();
                const char m = peek();
                advance();
                // F and B pass without changing the articulation, so a running ML or MS stays in
                // force.
                if (m == 'N') articulation_ = kNormal;
                else if (m == 'L') articulation_ = kLegato;
                else if (m == 'S') articulation_ = kStaccato;
                else if (m != 'F' && m != 'B') fail(line, column, "unknown MML command M" + std::string(1, m));
                break;
            }
            default: {
                const auto u = static_cast<unsigned char>(c);
                // Bytes outside printable ASCII are shown by number, as they could garble the
                // message.
                const std::string shown = u >= 0x21 && u < 0x7F ? "'" + std::string(1, c) + "'" : "byte " + std::to_string(u);
                fail(line, column, "unknown MML command " + shown);
            }
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    size_t line_ = 1;
    size_t column_ = 1;
    unsigned tempo_ = 120;
    // formatMml writes no L command and leaves out the length 4 on notes, so it depends on this
    // starting value.
    unsigned defaultLength_ = 4;
    int octave_ = 4;
    uint8_t articulation_ = kNormal;
    std::optional<size_t> cutAfter_;
    bool cut_ = false;
    SongBuilder song_;
};

}  // namespace

// When the reader throws, cut is left untouched.
std::vector<NoteEvent> parseMml(std::string_view text, std::optional<size_t> cutAfter, bool* cut) {
    MmlReader reader(text, cutAfter);
    std::vector<NoteEvent> events = reader.run();
    if (cut) *cut = reader.cut();
    return events;
}

}  // namespace intro::authoring
