/*
 * Searches, event by event, for a note value that the MML reader would turn into the wanted number
 * of ticks. A Clock follows the exact time and the ticks given so far, because the same note value
 * can yield different tick counts at different points of the song. formatMml gives up with an
 * empty result at the first event it cannot express, and finally parses its own text to compare
 * the events.
 */
#include "authoring/song/mml_writer.h"

#include "authoring/common/input_error.h"
#include "authoring/song/mml.h"

namespace intro::authoring {

namespace {

// The reader takes more dots than this; the limit keeps the search short and the text plain.
constexpr unsigned kMaxWrittenDots = 2;

// The exact duration of a note value, as the MML reader computes it.
Fine durationOf(unsigned tempo, unsigned length, unsigned dots) {
    // The formula and its rounding down must stay the same as in the reader's duration, or the
    // clock would drift from the song as read.
    const WideTime numerator = WideTime{240} * kFinePerSecond * ((WideTime{2} << dots) - 1);
    const WideTime denominator = WideTime{tempo} * length * (WideTime{1} << dots);
    return static_cast<Fine>(numerator / denominator);
}

struct Choice {
    unsigned tempo, length, dots;
};

// Tracks time as the song builder does: the exact end of the last note and
// the ticks handed out so far.
struct Clock {
    Fine exact = 0;
    uint64_t ticks = 0;

    // Whether a note of `d` now would be given exactly `n` ticks.
    bool gives(Fine d, unsigned n) const {
        const Fine end = exact + d;
        if (end > kFineLimit) return false;
        // Rounds the end, not the length, to the nearest tick. With 10 ticks given, a note of 5.2
        // ticks gets 6 if the exact time is 10.4 (15.6 rounds to 16), but 5 if it is 10.0.
        const uint64_t target = (end + kFinePerTick / 2) / kFinePerTick;
        const uint64_t got = target > ticks ? target - ticks : 0;
        // A note gets at least one tick, so ticks can run ahead of the exact time; the comparison
        // above keeps the subtraction from wrapping.
        return (got == 0 ? 1 : got) == n;
    }
};

std::optional<Choice> choose(const Clock& clock, unsigned n, unsigned tempo) {
    // The running tempo first, for a text without needless tempo changes.
    for (unsigned dots = 0; dots <= kMaxWrittenDots; ++dots)
        for (unsigned length = 1; length <= 64; ++length)
            if (clock.gives(durationOf(tempo, length, dots), n)) return Choice{tempo, length, dots};
    // The last resort tries up to 224 tempos with 64 lengths each, without dots, and takes the
    // first fit.
    for (unsigned t = 32; t <= 255; ++t)
        for (unsigned length = 1; length <= 64; ++length)
            if (clock.gives(durationOf(t, length, 0), n)) return Choice{t, length, 0};
    return std::nullopt;
}

}  // namespace

std::optional<std::string> formatMml(const std::vector<NoteEvent>& events) {
    static constexpr const char* kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (events.empty()) return std::nullopt;
    std::string out = "' written by introbuild extract from the song's note list\n";
    // These mirror the reader's state after the line written below, so that a command appears only
    // where a value changes.
    unsigned tempo = 120, octave = 4;
    uint8_t articulation = kNormal;
    Clock clock;
    size_t onLine = 0;
    out += "T120 O4 MN\n";
    for (const NoteEvent& e : events) {
        // Lengths are in 48ths of a tick: 96 is two ticks, while 100 has no whole number and ends
        // the attempt.
        if (e.length % 48 != 0 || e.length == 0) return std::nullopt;
        const unsigned n = e.length / 48;
        // The high half of pitch is the semitone plus 1, with 0 for a rest; the low half is the
        // articulation.
        const unsigned high = e.pitch >> 4;
        const bool rest = high == 0;
        if (rest && (e.octave != 0 || e.pitch != 0)) return std::nullopt;
        if (!rest && (high > 12 || e.octave > 8 || (e.pitch & 15) > kStaccato)) return std::nullopt;
        const auto c = choose(clock, n, tempo);
        if (!c) return std::nullopt;
        std::string token;
        if (c->tempo != tempo) token += "T" + std::to_string(c->tempo) + " ";
        tempo = c->tempo;
        if (!rest) {
            if (e.octave + 1u != octave) token += "O" + std::to_string(e.octave + 1) + " ";
            octave = e.octave + 1u;
            if ((e.pitch & 15) != articulation) {
                articulation = e.pitch & 15;
                token += articulation == kLegato ? "ML " : articulation == kNormal ? "MN " : "MS ";
            }
            token += kNames[high - 1];
        } else {
            token += "P";
        }
        // A rest is always written with its number; a note may leave out 4, the default.
        if (c->length != 4 || rest) token += std::to_string(c->length);
        token += std::string(c->dots, '.');
        out += token;
        out += ++onLine % 16 == 0 ? "\n" : " ";
        const Fine d = durationOf(c->tempo, c->length, c->dots);
        // Repeats the arithmetic of Clock::gives to move the clock on, including the minimum of
        // one tick.
        const uint64_t target = (clock.exact + d + kFinePerTick / 2) / kFinePerTick;
        clock.exact += d;
        clock.ticks += std::max<uint64_t>(1, target > clock.ticks ? target - clock.ticks : 0);
    }
    out += "\n";
    try {
        // A song with too many events makes parseMml throw, which also means that there is no MML
        // for it.
        if (parseMml(out) != events) return std::nullopt;
    } catch (const InputError&) {
        return std::nullopt;
    }
    return out;
}

}  // namespace intro::authoring
