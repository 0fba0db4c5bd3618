#include "image/image_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string_view>

#include "image/layout.h"

namespace intro {

using namespace layout;

std::string LimitViolation::message() const {
    std::string text = where.empty() ? std::string() : where + ": ";
    return text + field + " = " + value + ", allowed " + allowed;
}

namespace {

constexpr std::string_view kGroupLetters = "CMPTS";
constexpr std::string_view kCycleLetters = "csdfl";
constexpr std::string_view kPaletteLetters = "cr";
constexpr std::string_view kTextLetters = "fdscigwlrtbmv";
constexpr std::string_view kScreenLetters = "bw";
constexpr unsigned kMaxTokenBytes = 4;
constexpr unsigned kMaxNoteLength = 12287;
constexpr int kColourCellRows = 32;

std::string range(long lo, long hi) { return std::to_string(lo) + "-" + std::to_string(hi); }

class Report {
public:
    void add(std::string where, std::string field, long value, std::string allowed) {
        add(std::move(where), std::move(field), std::to_string(value), std::move(allowed));
    }
    void add(std::string where, std::string field, std::string value, std::string allowed) {
        LimitViolation v{std::move(where), std::move(field), std::move(value), std::move(allowed)};
        if (seen_.insert(v.message()).second) list_.push_back(std::move(v));
    }
    std::vector<LimitViolation> take() { return std::move(list_); }

private:
    std::vector<LimitViolation> list_;
    std::set<std::string> seen_;
};


// The scroller settings the script's commands change and the limits depend
// on, with the place of the command that changed each last (empty while it
// still holds the image's value).
struct ScanState {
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
    std::array<std::string, kCycleSlots> slotBy{};
};

// Reads the script the way the player's reader does, from its first byte to
// the end marker, runs the effect of every command on a copy of the settings
// and reports each parameter and each setting that leaves its range.
class ScriptScan {
public:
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
    }

    // Two passes: the settings left by the first pass are in force during the
    // second, as when the script restarts after its end marker.
    void run() {
        for (int pass = 0; pass < 2; ++pass) {
            cursor_ = 0;
            try {
                while (fetch()) {}
            } catch (const Overrun&) {
                report_.add("", "ScriptText", "no \"[END]\"",
                            "\"[END]\" within its " + std::to_string(kScriptTextSize) + " bytes");
                return;
            }
        }
    }

    bool enablesMusic() const { return !musicBy_.empty(); }
    const std::string& musicBy() const { return musicBy_; }

private:
    struct Overrun {};

    uint8_t read() {
        if (cursor_ >= kScriptTextSize) throw Overrun{};
        return image_.u8(kScriptText + cursor_++);
    }

    // One fetchTextChar: false at the end marker.
    bool fetch() {
        const size_t at = cursor_;
        uint8_t ch = read();
        for (;;) {
            if (ch != '[') return drawn(at, ch);
            const size_t open = cursor_ - 1;
            const uint8_t d = read();
            if (d == '[') return drawn(open, d);
            if (d == 'E') {
                for (const char want : std::string_view("ND]")) {
                    const uint8_t b = read();
                    if (b != static_cast<uint8_t>(want)) return drawn(cursor_ - 1, b);
                }
                checkSettings();
                return false;
            }
            if (d == 0 || kGroupLetters.find(static_cast<char>(d)) == std::string_view::npos)
                return drawn(cursor_ - 1, d);
            const uint8_t s = read();
            command(open, static_cast<char>(d), s);
            ch = read();
        }
    }

    bool drawn(size_t offset, uint8_t ch) {
        checkSettings();
        if (ch >= 128 && s_.selector == 3) {
            report_.add("ScriptText offset " + std::to_string(offset), "character", ch,
                        "0-127 with the 8 x 8 ROM font of font slot " +
                            std::to_string(s_.fontSlot));
        }
        return true;
    }

    // A parameter token as readParam takes it; its value as parseDecimal
    // gives it.
    long param(const std::string& where, unsigned expected) {
        const uint8_t first = read();
        if (first == ']' && !shortReported_) {
            shortReported_ = true;
            report_.add(where, "parameters", "fewer than " + std::to_string(expected),
                        "exactly " + std::to_string(expected));
        }
        std::vector<uint8_t> token{first};
        uint8_t b = 0;
        do {
            b = read();
            token.push_back(b);
        } while (b != ',' && b != ']');
        const size_t length = token.size() - 1;
        if (length > kMaxTokenBytes && !longReported_) {
            longReported_ = true;
            report_.add(where, "parameter token", std::to_string(length) + " bytes",
                        "1-" + std::to_string(kMaxTokenBytes) + " bytes");
        }
        if (b == ']') --cursor_;
        lastEnd_ = b;
        long value = 0;
        for (const uint8_t c : token) {
            if (c < '0' || c > '9') break;
            value = std::min<long>(value * 10 + (c - '0'), 1'000'000);
        }
        return value;
    }

    void close(const std::string& where, unsigned expected) {
        const uint8_t b = read();
        if (lastEnd_ == ',' && b != ']') {
            report_.add(where, "parameters", "more than " + std::to_string(expected),
                        "exactly " + std::to_string(expected));
        }
    }

    static std::string place(char group, char sub, size_t offset) {
        std::string name = "[";
        name += group;
        if (sub) name += sub;
        return name + "] at ScriptText offset " + std::to_string(offset);
    }

    void command(size_t open, char group, uint8_t s) {
        shortReported_ = longReported_ = false;
        if (group == 'M') {
            const std::string where = place('M', 0, open);
            const long n = param(where, 1);
            if ((n & 0xFF) != 0 && musicBy_.empty()) musicBy_ = where;
            close(where, 1);
            return;
        }
        const std::string_view letters = group == 'C'   ? kCycleLetters
                                         : group == 'P' ? kPaletteLetters
                                         : group == 'T' ? kTextLetters
                                                        : kScreenLetters;
        if (s == 0 || letters.find(static_cast<char>(s)) == std::string_view::npos) return;
        const char sub = static_cast<char>(s);
        const std::string where = place(group, sub, open);
        read();  // the separator
        switch (group) {
            case 'C': cycleCommand(where, sub); break;
            case 'P': paletteCommand(where, sub); break;
            case 'T': textCommand(where, sub); break;
            default: {
                param(where, 1);
                close(where, 1);
                break;
            }
        }
    }

    void cycleCommand(const std::string& where, char sub) {
        const unsigned count = sub == 'c' ? 5 : 2;
        const long slot = param(where, count);
        std::array<long, 4> v{};
        for (unsigned i = 1; i < count; ++i) v[i - 1] = param(where, count);
        close(where, count);
        if (slot > 15) {
            report_.add(where, "slot", slot, "0-15");
            return;
        }
        const auto n = static_cast<size_t>(slot);
        const auto byte = [](long x) { return static_cast<uint8_t>(x & 0xFF); };
        switch (sub) {
            case 'c':
                s_.first[n] = byte(v[0]);
                s_.last[n] = byte(v[1]);
                s_.direction[n] = byte(v[2]);
                break;
            case 'd': s_.direction[n] = byte(v[0]); break;
            case 'f': s_.first[n] = byte(v[0]); break;
            case 'l': s_.last[n] = byte(v[0]); break;
            default: return;  // a delay changes no limit
        }
        s_.slotBy[n] = where;
    }

    void paletteCommand(const std::string& where, char sub) {
        if (sub == 'c') {
            for (int i = 0; i < 4; ++i) param(where, 4);
            close(where, 4);
            return;
        }
        const long start = param(where, 2);
        const long count = param(where, 2);
        close(where, 2);
        if (count < 1) report_.add(where, "count", count, "at least 1");
        else if (start + count > 256)
            report_.add(where, "start + count", start + count, "at most 256");
    }

    void textCommand(const std::string& where, char sub) {
        if (sub == 'm') {
            for (int i = 0; i < 8; ++i) param(where, 8);
            close(where, 8);
            return;
        }
        if (sub == 'g') {
            const long n = param(where, 1);
            const unsigned k = kPatternColourCounts.get(image_, static_cast<size_t>(n));
            for (unsigned i = 0; i < k; ++i) param(where, k + 1);
            close(where, k + 1);
            if (n > 8) report_.add(where, "n", n, "0-8");
            else if (k == 0)
                report_.add(where, "PatternColourCounts[" + std::to_string(n) + "]", 0L,
                            "at least 1");
            return;
        }
        const unsigned count = sub == 'i' ? 2 : 1;
        const long n = param(where, count);
        if (count == 2) param(where, count);
        close(where, count);
        switch (sub) {
            case 'f':
                if ((n & 0xFF) > 7) report_.add(where, "n", n & 0xFF, "0-7");
                s_.fontSlot = static_cast<unsigned>(n & 0xFF);
                applyFontSettings();
                break;
            case 'd':
                s_.doubleHeight = static_cast<unsigned>(n & 0xFF);
                applyFontSettings();
                break;
            case 's':
                if (n > 3) report_.add(where, "n", n, "0-3");
                applyFontSettings();
                break;
            case 'i':
                if (n > 8) report_.add(where, "n", n, "0-8");
                break;
            case 'l':
                s_.clipLeft = n;
                s_.clipLeftBy = where;
                break;
            case 'r':
                s_.clipRight = n;
                s_.clipRightBy = where;
                break;
            case 'b':
                if (n > 166) report_.add(where, "n", n, "0-166");
                break;
            case 'v':
                s_.glyphOffset = n;
                s_.glyphOffsetValue = n;
                s_.glyphOffsetBy = where;
                break;
            default: break;
        }
    }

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
        if (!s_.glyphOffsetBy.empty() && s_.glyphOffset + s_.bandGlyphHeight > kColourCellRows) {
            report_.add(s_.glyphOffsetBy, "n", s_.glyphOffsetValue,
                        range(0, std::max<long>(0, kColourCellRows - s_.bandGlyphHeight)) +
                            " with a bandGlyphHeight of " + std::to_string(s_.bandGlyphHeight));
        }
        if (s_.clipRight > 320 && !s_.clipRightBy.empty())
            report_.add(s_.clipRightBy, "clipRight", s_.clipRight, "at most 320");
        if (s_.clipLeft >= s_.clipRight && s_.clipRight <= 320) {
            if (!s_.clipLeftBy.empty() || !s_.clipRightBy.empty()) {
                const bool leftLast = !s_.clipLeftBy.empty();
                report_.add(leftLast ? s_.clipLeftBy : s_.clipRightBy, "clipLeft",
                            std::to_string(s_.clipLeft) + " with clipRight " +
                                std::to_string(s_.clipRight),
                            "below clipRight");
            }
        }
        for (size_t i = 0; i < kCycleSlots; ++i) {
            if (s_.slotBy[i].empty() || s_.direction[i] == 2 || s_.first[i] != s_.last[i])
                continue;
            report_.add(s_.slotBy[i],
                        "slot " + std::to_string(i) + " first and last",
                        std::to_string(s_.first[i]), "two different colours while the slot is on");
        }
    }

    const IntroImage& image_;
    Report& report_;
    ScanState s_;
    size_t cursor_ = 0;
    uint8_t lastEnd_ = 0;
    bool shortReported_ = false;
    bool longReported_ = false;
    std::string musicBy_;
};

// The start-up values, the tables and the settings as the image holds them.
void checkStaticFields(const IntroImage& image, Report& report) {
    const auto atMost = [&](const char* field, long value, long hi) {
        if (value > hi) report.add("", field, value, range(0, hi));
    };
    atMost("entryEffect", kEntryEffect.get(image), 3);
    atMost("showTransition", kShowTransition.get(image), 9);
    atMost("exitTransition", kExitTransition.get(image), 10);

    if (const uint8_t b = image.u8(kFontBankStart); b != 0)
        report.add("", "FontBank byte 0", b, "0 (it is the high byte of the speed-8 row move)");
    for (size_t slot = 0; slot < 8; ++slot) {
        const std::string n = "[" + std::to_string(slot) + "]";
        const unsigned selector = kFontSlotRomSelectors.get(image, slot) & 0xFF;
        if (selector == 0 && (slot < 3 || slot > 6))
            report.add("", "romSelectors" + n, 0L, "2, 3 or 6 (0 only in slots 3-6)");
        else if (selector != 0 && selector != 2 && selector != 3 && selector != 6)
            report.add("", "romSelectors" + n, selector,
                       slot >= 3 && slot <= 6 ? "0, 2, 3 or 6" : "2, 3 or 6");
        const long height = kFontSlotHeights.get(image, slot);
        if (height < 1 || height > 16) report.add("", "heights" + n, height, "1-16");
    }
    atMost("fontSlot", kFontSlot.get(image), 7);
    if (const long speed = kSpeed.get(image); speed != 2 && speed != 4 && speed != 8)
        report.add("", "speed", speed, "2, 4 or 8");
    const long left = kClipLeft.get(image), right = kClipRight.get(image);
    if (right > 320) report.add("", "clipRight", right, "at most 320");
    else if (left >= right) report.add("", "clipLeft", left, "below clipRight (" + std::to_string(right) + ")");
    atMost("bottomLimit", kBottomLimit.get(image), 166);
    if (const long y = kBandY.get(image); y < 1 || y > 165) report.add("", "bandY", y, "1-165");
    for (size_t i = 0; i < kCycleSlots; ++i) {
        if (kCycleDirection.get(image, i) == 2) continue;
        const uint8_t first = kCycleFirst.get(image, i);
        if (first == kCycleLast.get(image, i))
            report.add("", "CycleTable slot " + std::to_string(i) + " first and last",
                       std::to_string(first), "two different colours while the slot is on");
    }
}

// The song, and whether anything can start it.
void checkSong(const IntroImage& image, const ScriptScan& scan, Report& report) {
    const long count = kSongNoteCount.get(image);
    if (count > static_cast<long>(kMaxNoteEvents))
        report.add("", "noteCount", count, range(0, kMaxNoteEvents));
    if (count == 0) {
        if (kMusicEnabled.get(image) != 0)
            report.add("", "noteCount", 0L, "at least 1, since musicEnabled is set");
        if (scan.enablesMusic())
            report.add(scan.musicBy(), "noteCount", 0L, "at least 1 for music to play");
    }
    const size_t notes = std::min<size_t>(static_cast<size_t>(count), kMaxNoteEvents);
    for (size_t i = 0; i < notes; ++i) {
        const size_t at = kNoteEvents + kNoteEventSize * i;
        const std::string name = "NoteEvent[" + std::to_string(i) + "].";
        const uint8_t octave = image.u8(at);
        const uint8_t pitch = image.u8(at + 1);
        const long length = image.u16(at + 2);
        if (length > kMaxNoteLength) report.add("", name + "length", length, range(0, kMaxNoteLength));
        const unsigned semitone = pitch >> 4;
        if (semitone < 1 || semitone > 12) continue;  // a rest
        if (octave > 8) report.add("", name + "octave", octave, "0-8");
        if ((pitch & 15) > 10) report.add("", name + "articulation", pitch & 15, "0-10");
    }
}

}  // namespace

std::vector<LimitViolation> checkImage(const IntroImage& image) {
    Report report;
    checkStaticFields(image, report);
    ScriptScan scan(image, report);
    scan.run();
    checkSong(image, scan, report);
    return report.take();
}

}  // namespace intro
