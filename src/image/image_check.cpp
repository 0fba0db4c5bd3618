/*
 * Checks an image against the limits its values must keep and returns the violations as a list,
 * empty when there are none. checkImage tests the stored fields first, then lets ScriptScan walk
 * the script and simulate what its commands do to the settings, and last tests the song. The song
 * check needs the finished scan, because a script command may be what turns the music on. All
 * three stages write to one shared Report, which drops repeated messages and keeps the order in
 * which they were found.
 */
#include "image/image_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>

#include "image/layout.h"
#include "image/script_walk.h"

namespace intro {

using namespace layout;

// An empty where stands for a value held by the image itself and gets no prefix; script findings
// carry the place of their command or character.
std::string LimitViolation::message() const {
    std::string text = where.empty() ? std::string() : where + ": ";
    return text + field + " = " + value + ", allowed " + allowed;
}

namespace {

constexpr unsigned kMaxTokenBytes = 4;

std::string range(long lo, long hi) { return std::to_string(lo) + "-" + std::to_string(hi); }

// Collects violations in the order found, each message once. Repeats are normal here, since the
// script is walked twice and its settings are tested again at each character.
class Report {
public:
    void add(std::string where, std::string field, long value, std::string allowed) {
        add(std::move(where), std::move(field), std::to_string(value), std::move(allowed));
    }
    void add(std::string where, std::string field, std::string value, std::string allowed) {
        // The whole message is the key, so the same fault at two script offsets gives two entries.
        // It is built before v is moved into the list.
        LimitViolation v{std::move(where), std::move(field), std::move(value), std::move(allowed)};
        if (seen_.insert(v.message()).second) list_.push_back(std::move(v));
    }
    // Empties the list but leaves the seen messages, so this belongs at the end of a check.
    std::vector<LimitViolation> take() { return std::move(list_); }

private:
    std::vector<LimitViolation> list_;
    std::set<std::string> seen_;
};


// The scroller settings the script's commands change and the limits depend
// on, with the place of the command that changed each last (empty while it
// still holds the image's value).
struct ScanState {
    // The members from here to selector follow from the font commands. bandGlyphHeight already
    // includes the doubling, and selector is the low byte of the slot's ROM selector.
    unsigned fontSlot = 0;
    unsigned doubleHeight = 0;
    long bandGlyphHeight = 0;
    long glyphOffset = 0;
    unsigned selector = 0;
    std::string glyphOffsetBy;  // set only by a Tv command
    long glyphOffsetValue = 0;
    long clipLeft = 0, clipRight = 0;
    std::string clipLeftBy, clipRightBy;
    std::array<uint8_t, kCycleSlots> first{}, last{}, direction{};
    // One place per slot, naming the last command that changed its first colour, last colour or
    // direction.
    std::array<std::string, kCycleSlots> slotBy{};
};

// Follows the script as the player's reader does, from its first byte to
// the end marker, runs the effect of every command on a copy of the settings
// and reports each parameter and each setting that leaves its range.
class ScriptScan : public script::ScriptVisitor {
public:
    // Loads the start settings from the image. applyFontSettings has to follow the font slot and
    // double height, since it derives the glyph height, selector and centred offset from them. The
    // places stay empty, so checkSettings blames no command for a value the image came with.
    ScriptScan(const IntroImage& image, Report& report) : image_(image), report_(report) {
        s_.fontSlot = kFontSlot.get(image);
        s_.doubleHeight = kDoubleHeight.get(image);
        applyFontSettings();
        s_.clipLeft = kClipLeft.get(image);
        s_.clipRight = kClipRight.get(image);
        for (size_t i = 0; i < kCycleSlots; ++i) {
            s_.first[i] = kCycleFirst.get(image, i);
            s_.last[i] = kCycleLast.get(image, i);
            s_.direction[i] = kCycleDirection.get(image, i);
        }
        for (size_t i = 0; i < counts_.size(); ++i) counts_[i] = kPatternColourCounts.get(image, i);
    }

    // Two passes: the settings left by the first pass are in force during the
    // second, as when the script restarts after its end marker.
    void run() {
        const auto text = image_.bytes(kScriptText, kScriptTextSize);
        for (int pass = 0; pass < 2; ++pass) {
            // Without an end marker there is no restart to simulate, so one report is made and the
            // second pass is dropped.
            if (script::walkScript(text, counts_, *this) == script::kNone) {
                report_.add("", "ScriptText", "no \"[END]\"",
                            "\"[END]\" within its " + std::to_string(kScriptTextSize) + " bytes");
                return;
            }
            // Commands after the last character have no later character to trigger the check, so
            // the settings they leave are tested here.
            checkSettings();
        }
    }

    // Meaningful only after run(), because the walk is what records the music command.
    bool enablesMusic() const { return !musicBy_.empty(); }
    const std::string& musicBy() const { return musicBy_; }

private:
    void character(const script::ScriptChar& c) override {
        // A character is the point where a run of commands has ended and its settings must hold
        // together.
        checkSettings();
        if (c.ch >= 128 && s_.selector == 3) {
            report_.add("ScriptText offset " + std::to_string(c.offset), "character", c.ch,
                        "0-127 with the 8 x 8 ROM font of font slot " +
                            std::to_string(s_.fontSlot));
        }
    }

    // Applies one command to the copied settings. Unknown commands are ignored, and every path
    // returns script::kNone.
    size_t command(const script::ScriptCommand& c) override {
        if (!c.known) return script::kNone;
        const std::string where =
            "[" + c.name() + "] at ScriptText offset " + std::to_string(c.open);
        // Comes before the test for completeness, so a command that breaks off still has its
        // tokens reported. Its effect is skipped, as the handlers below index v and need the full
        // set of values.
        checkTokens(where, c);
        if (!c.complete) return script::kNone;
        std::vector<long> v;
        for (const auto& t : c.tokens) v.push_back(t.value);
        switch (c.group) {
            case 'M':
                // Only the low byte counts: 256 gives 0 and does not turn music on. The first
                // command that does is kept, for checkSong to name.
                if ((v[0] & 0xFF) != 0 && musicBy_.empty()) musicBy_ = where;
                break;
            case 'C': cycleCommand(where, c.sub, v); break;
            case 'P': paletteCommand(where, c.sub, v); break;
            case 'T': textCommand(where, c.sub, v); break;
            default: break;
        }
        return script::kNone;
    }

    // A token that starts with the closing "]" means too few parameters; a
    // "," before a closing byte other than "]", too many.
    void checkTokens(const std::string& where, const script::ScriptCommand& c) {
        const auto text = image_.bytes(kScriptText, kScriptTextSize);
        const std::string expected = std::to_string(c.params.size());
        const auto isShort = [&](const script::ScriptToken& t) { return text[t.offset] == ']'; };
        if (std::any_of(c.tokens.begin(), c.tokens.end(), isShort))
            report_.add(where, "parameters", "fewer than " + expected, "exactly " + expected);
        // One report per command is enough, so the loop stops at the first token that is too long.
        for (const auto& t : c.tokens) {
            if (t.length <= kMaxTokenBytes) continue;
            report_.add(where, "parameter token", std::to_string(t.length) + " bytes",
                        "1-" + std::to_string(kMaxTokenBytes) + " bytes");
            break;
        }
        if (c.complete && !c.tokens.empty() && c.tokens.back().ender == ',' && c.closeByte != ']')
            report_.add(where, "parameters", "more than " + expected, "exactly " + expected);
    }

    void cycleCommand(const std::string& where, char sub, const std::vector<long>& v) {
        // The slot number indexes the arrays of ScanState, so a number past the last slot must
        // return before any of them is written.
        if (v[0] > static_cast<long>(kCycleSlots) - 1) {
            report_.add(where, "slot", v[0], range(0, static_cast<long>(kCycleSlots) - 1));
            return;
        }
        const auto n = static_cast<size_t>(v[0]);
        // Colours and direction are kept as bytes, so the later comparison sees the reduced
        // values: 261 and 5 count as the same colour.
        const auto byte = [](long x) { return static_cast<uint8_t>(x & 0xFF); };
        switch (sub) {
            case 'c':
                s_.first[n] = byte(v[1]);
                s_.last[n] = byte(v[2]);
                s_.direction[n] = byte(v[3]);
                break;
            case 'd': s_.direction[n] = byte(v[1]); break;
            case 'f': s_.first[n] = byte(v[1]); break;
            case 'l': s_.last[n] = byte(v[1]); break;
            // Returning here also leaves slotBy alone, so a delay command is never named for
            // colours that another command set.
            default: return;  // a delay changes no limit
        }
        s_.slotBy[n] = where;
    }

    void paletteCommand(const std::string& where, char sub, const std::vector<long>& v) {
        if (sub != 'r') return;
        // Start and count are judged together: start 250 with count 6 reaches 256 and passes,
        // count 7 gives 257 and is reported.
        if (v[1] < 1) report_.add(where, "count", v[1], "at least 1");
        else if (v[0] + v[1] > 256)
            report_.add(where, "start + count", v[0] + v[1], "at most 256");
    }

    void textCommand(const std::string& where, char sub, const std::vector<long>& v) {
        const long n = v[0];
        switch (sub) {
            case 'g':
                // The number of colours that follow n depends on the pattern's entry in
                // PatternColourCounts. A complete command with n as its only value therefore means
                // that entry is 0.
                if (n > kMaxPattern) report_.add(where, "n", n, range(0, kMaxPattern));
                else if (v.size() == 1)
                    report_.add(where, "PatternColourCounts[" + std::to_string(n) + "]", 0L,
                                "at least 1");
                break;
            case 'f':
                if ((n & 0xFF) > kMaxFontSlot) report_.add(where, "n", n & 0xFF, range(0, kMaxFontSlot));
                s_.fontSlot = static_cast<unsigned>(n & 0xFF);
                applyFontSettings();
                break;
            case 'd':
                s_.doubleHeight = static_cast<unsigned>(n & 0xFF);
                applyFontSettings();
                break;
            case 's':
                if (n > kMaxSpeedStep) report_.add(where, "n", n, range(0, kMaxSpeedStep));
                // A speed command recentres the glyph as the font commands do, so an offset set by
                // an earlier v command no longer applies.
                applyFontSettings();
                break;
            case 'i':
                if (n > kMaxPattern) report_.add(where, "n", n, range(0, kMaxPattern));
                break;
            // The clip edges are only recorded here. They are valid as a pair, and a script may
            // move one past the other before it moves the second, so checkSettings judges them
            // later.
            case 'l':
                s_.clipLeft = n;
                s_.clipLeftBy = where;
                break;
            case 'r':
                s_.clipRight = n;
                s_.clipRightBy = where;
                break;
            case 'b':
                if (n > kMaxBottomLimit) report_.add(where, "n", n, range(0, kMaxBottomLimit));
                break;
            case 'v':
                s_.glyphOffset = n;
                s_.glyphOffsetValue = n;
                s_.glyphOffsetBy = where;
                break;
            default: break;
        }
    }

    // Derives glyph height, selector and offset from the font slot and double height. The offset
    // centres the glyph in the colour cell: with 32 rows, a height of 16 gives (32 - 16) / 2 = 8,
    // and doubled to 32 it gives 0. A glyph taller than the cell also gets 0. Clearing
    // glyphOffsetBy marks the offset as computed, which checkSettings does not report.
    void applyFontSettings() {
        s_.bandGlyphHeight = kFontSlotHeights.get(image_, s_.fontSlot);
        s_.selector = kFontSlotRomSelectors.get(image_, s_.fontSlot) & 0xFF;
        if (s_.doubleHeight != 0) s_.bandGlyphHeight *= 2;
        s_.glyphOffset = std::max<long>(0, (kColourCellRows - s_.bandGlyphHeight) / 2);
        s_.glyphOffsetBy.clear();
    }

    // The limits that hold between two glyphs, where the frames that use the
    // settings run: a command may break one for a moment if the next one in
    // the same run of commands mends it.
    void checkSettings() {
        // Offset and height must fit the cell together: with 32 rows and a height of 16, offset 16
        // passes and 17 is reported.
        if (!s_.glyphOffsetBy.empty() && s_.glyphOffset + s_.bandGlyphHeight > kColourCellRows) {
            report_.add(s_.glyphOffsetBy, "n", s_.glyphOffsetValue,
                        range(0, std::max<long>(0, kColourCellRows - s_.bandGlyphHeight)) +
                            " with a bandGlyphHeight of " + std::to_string(s_.bandGlyphHeight));
        }
        // An excessive right edge that came with the image is left to checkStaticFields, so only a
        // command's value is reported here.
        if (s_.clipRight > kMaxClipRight && !s_.clipRightBy.empty())
            report_.add(s_.clipRightBy, kClipRight.name, s_.clipRight, "at most " + std::to_string(kMaxClipRight));
        // Skipped while the right edge is itself too large, so that one wrong value does not give
        // two reports.
        if (s_.clipLeft >= s_.clipRight && s_.clipRight <= kMaxClipRight) {
            if (!s_.clipLeftBy.empty() || !s_.clipRightBy.empty()) {
                const bool leftLast = !s_.clipLeftBy.empty();
                report_.add(leftLast ? s_.clipLeftBy : s_.clipRightBy, kClipLeft.name,
                            std::to_string(s_.clipLeft) + " with " + kClipRight.name + " " +
                                std::to_string(s_.clipRight),
                            std::string("below ") + kClipRight.name);
            }
        }
        for (size_t i = 0; i < kCycleSlots; ++i) {
            // Passes over slots no command has changed, slots turned off by direction 2, and slots
            // whose two colours differ.
            if (s_.slotBy[i].empty() || s_.direction[i] == 2 || s_.first[i] != s_.last[i])
                continue;
            report_.add(s_.slotBy[i],
                        "slot " + std::to_string(i) + " first and last",
                        std::to_string(s_.first[i]), "two different colours while the slot is on");
        }
    }

    // Both references are held for the life of the scan, so image and report must outlive it.
    const IntroImage& image_;
    Report& report_;
    ScanState s_;
    script::PatternCounts counts_{};
    std::string musicBy_;
};

// The start-up values, the tables and the settings as the image holds them.
void checkStaticFields(const IntroImage& image, Report& report) {
    // Tests the upper bound only and names the field after its descriptor.
    const auto atMost = [&](const auto& field, long hi) {
        if (const long value = field.get(image); value > hi) report.add("", field.name, value, range(0, hi));
    };
    // These three are numbered from 0, so the highest value allowed is one below the count, or the
    // last number itself for kShowTransition.
    atMost(kEntryEffect, kEntryEffectCount - 1);
    atMost(kShowTransition, kLastShowTransition);
    atMost(kExitTransition, kTransitionCount - 1);

    // The last row move is a word whose high byte lies in the font bank, so this byte must stay 0
    // for that move to be right. The built-in value 160 keeps it so.
    if (const uint8_t b = image.u8(kFontBankStart); b != 0)
        report.add("", "FontBank byte 0", b, "0 (it is the high byte of the speed-8 row move)");
    for (size_t slot = 0; slot < 8; ++slot) {
        const std::string n = "[" + std::to_string(slot) + "]";
        const unsigned selector = kFontSlotRomSelectors.get(image, slot) & 0xFF;
        // Selector 0 is accepted in slots 3 to 6 alone, hence the separate test and the different
        // wording of the allowed values.
        if (selector == 0 && (slot < 3 || slot > 6))
            report.add("", "romSelectors" + n, 0L, "2, 3 or 6 (0 only in slots 3-6)");
        else if (selector != 0 && selector != 2 && selector != 3 && selector != 6)
            report.add("", "romSelectors" + n, selector,
                       slot >= 3 && slot <= 6 ? "0, 2, 3 or 6" : "2, 3 or 6");
        const long height = kFontSlotHeights.get(image, slot);
        if (height < 1 || height > 16) report.add("", "heights" + n, height, "1-16");
    }
    atMost(kFontSlot, kMaxFontSlot);
    // The field holds the speed itself, not the step number that the script's s command takes.
    if (const long speed = kSpeed.get(image); speed != 2 && speed != 4 && speed != 8)
        report.add("", kSpeed.name, speed, "2, 4 or 8");
    const long left = kClipLeft.get(image), right = kClipRight.get(image);
    // The left edge is compared only when the right one is within its limit, so a single bad right
    // edge gives one report.
    if (right > kMaxClipRight) report.add("", kClipRight.name, right, "at most " + std::to_string(kMaxClipRight));
    else if (left >= right)
        report.add("", kClipLeft.name, left,
                   std::string("below ") + kClipRight.name + " (" + std::to_string(right) + ")");
    atMost(kBottomLimit, kMaxBottomLimit);
    if (const long y = kBandY.get(image); y < kMinBandY || y > kMaxBandY)
        report.add("", kBandY.name, y, range(kMinBandY, kMaxBandY));
    for (size_t i = 0; i < kCycleSlots; ++i) {
        // Direction 2 means the slot is off, and its colours may then be equal, as in the unused
        // slots of the built-in image.
        if (kCycleDirection.get(image, i) == 2) continue;
        const uint8_t first = kCycleFirst.get(image, i);
        if (first == kCycleLast.get(image, i))
            report.add("", "CycleTable slot " + std::to_string(i) + " first and last",
                       std::to_string(first), "two different colours while the slot is on");
    }
}

// The song, and whether anything can start it.
void checkSong(const IntroImage& image, const ScriptScan& scan, Report& report) {
    // Expects scan.run() to have finished, since it asks the scan whether a command enables music.
    const long count = kSongNoteCount.get(image);
    if (count > static_cast<long>(kMaxNoteEvents))
        report.add("", "noteCount", count, range(0, kMaxNoteEvents));
    // An empty song is a fault only if something starts it. The image's own flag and a script
    // command are tested apart, and both can be reported.
    if (count == 0) {
        if (kMusicEnabled.get(image) != 0)
            report.add("", "noteCount", 0L, "at least 1, since musicEnabled is set");
        if (scan.enablesMusic())
            report.add(scan.musicBy(), "noteCount", 0L, "at least 1 for music to play");
    }
    // A count above the limit is already reported; the clamp keeps the loop inside the event
    // table.
    const size_t notes = std::min<size_t>(static_cast<size_t>(count), kMaxNoteEvents);
    for (size_t i = 0; i < notes; ++i) {
        // An event is an octave byte, a pitch byte and a length word. The length is tested before
        // rests are skipped, so it applies to them too.
        const size_t at = kNoteEvents + kNoteEventSize * i;
        const std::string name = "NoteEvent[" + std::to_string(i) + "].";
        const uint8_t octave = image.u8(at);
        const uint8_t pitch = image.u8(at + 1);
        const long length = image.u16(at + 2);
        if (length > static_cast<long>(kMaxNoteLength)) report.add("", name + "length", length, range(0, kMaxNoteLength));
        // The high half of the pitch byte is the semitone, the low half the articulation: 5Ah is
        // semitone 5 with articulation 10 and passes, 5Bh has 11 and is reported. D0h has semitone
        // 13, so it is a rest and its octave is not tested.
        const unsigned semitone = pitch >> 4;
        if (semitone < 1 || semitone > 12) continue;  // a rest
        if (octave > 8) report.add("", name + "octave", octave, "0-8");
        if ((pitch & 15) > 10) report.add("", name + "articulation", pitch & 15, "0-10");
    }
}

}  // namespace

// The order of the calls sets the order of the result: stored fields, then script, then song.
std::vector<LimitViolation> checkImage(const IntroImage& image) {
    Report report;
    checkStaticFields(image, report);
    ScriptScan scan(image, report);
    scan.run();
    checkSong(image, scan, report);
    return report.take();
}

}  // namespace intro
