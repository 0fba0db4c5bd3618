/*
 * Walks a script the way the player's reader takes it apart and collects a finding where that
 * reading departs from what was written. lintScript builds one Linter, whose run checks length and
 * end marker and then calls step from offset to offset up to the marker. step tells plain bytes,
 * brackets and commands apart; command compares the written parameters with the table and only
 * then reads them as tokens for checkToken and checkValues. Font slot, double height and clip
 * bounds start from the LintContext and change with the commands in script order, so later checks
 * depend on earlier commands.
 */
#include "authoring/script_lint.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "authoring/script_text.h"
#include "image/layout.h"

namespace intro::authoring {

using namespace layout;

LintContext LintContext::of(const IntroImage& image) {
    LintContext c;
    for (size_t i = 0; i < 9; ++i) c.patternColourCounts[i] = kPatternColourCounts.get(image, i);
    for (size_t i = 0; i < 8; ++i) c.fontHeights[i] = kFontSlotHeights.get(image, i);
    c.clipLeft = kClipLeft.get(image);
    c.clipRight = kClipRight.get(image);
    c.fontSlot = kFontSlot.get(image);
    c.doubleHeight = kDoubleHeight.get(image);
    c.songNotes = kSongNoteCount.get(image);
    c.textAfterEndIsFinding = false;
    return c;
}

namespace {

// The parameters of a command: "b" a byte, "w" a word, "s" a cycling slot;
// for Tg the pattern's colour count of bytes follows its first parameter.
struct CommandSpec {
    std::string_view name;
    std::string_view params;
};

// An "s" differs from a "b" in that checkToken does not test its size: checkValues already holds
// the slot of each C command to 0 to 15, so a slot of 300 gives one finding, not two.
constexpr CommandSpec kCommands[] = {
    {"Cc", "sbbbb"}, {"Cs", "sb"}, {"Cd", "sb"}, {"Cf", "sb"}, {"Cl", "sb"}, {"M", "b"},
    {"Pc", "bbbb"},  {"Pr", "ww"}, {"Tf", "b"},  {"Td", "b"},  {"Ts", "w"},  {"Tc", "b"},
    {"Ti", "wb"},    {"Tg", "w"},  {"Tw", "b"},  {"Tl", "w"},  {"Tr", "w"},  {"Tt", "w"},
    {"Tb", "w"},     {"Tm", "wwwwwwww"}, {"Tv", "w"}, {"Sb", "b"}, {"Sw", "w"},
};

// Indexed by the letter's position in kGroups, so both must keep the same order; M takes no second
// letter and has an empty entry. Each letter listed here needs its command in kCommands, because
// step dereferences the result of findCommand without a test for null.
constexpr std::string_view kSubLetters[] = {"csdfl", "", "cr", "fdscigwlrtbmv", "bw"};
constexpr std::string_view kGroups = "CMPTS";

const CommandSpec* findCommand(std::string_view name) {
    for (const CommandSpec& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

std::string shown(uint8_t b) {
    if (b >= 0x21 && b < 0x7F) return "'" + std::string(1, static_cast<char>(b)) + "'";
    if (b == ' ') return "a space";
    return "byte " + std::to_string(b);
}

std::string plural(size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

struct Token {
    size_t offset;
    size_t length;  // bytes before the one that ended it
    uint16_t value;
};

class Linter {
public:
    Linter(std::span<const uint8_t> s, const LintContext& c) : s_(s), c_(c) {}

    std::vector<ScriptFinding> run() {
        const size_t n = s_.size();
        const size_t end = findEndMarker(s_);
        if (end == n) {
            add(n ? n - 1 : 0, "the script has no end marker [END] within its " + std::to_string(n) + " bytes");
        } else if (end + 5 > kScriptCapacity) {
            add(end, "the end marker ends past the 7,000 bytes an image holds");
        }
        if (n > kScriptCapacity) add(kScriptCapacity, "text past the 7,000 bytes an image holds");
        if (end < n && c_.textAfterEndIsFinding && end + 5 < n) {
            add(end + 5, "text after the end marker is never shown");
        }
        for (size_t i = 0; i < end;) i = step(i, end);
        // The sort is stable so that findings at the same offset keep the order in which they were
        // made, those on the whole script first.
        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const ScriptFinding& a, const ScriptFinding& b) { return a.offset < b.offset; });
        return findings_;
    }

private:
    void add(size_t offset, std::string message) { findings_.push_back({offset, std::move(message)}); }

    // Looks at the script from offset i (before the end marker at `end`) and
    // returns where the reader goes on.
    size_t step(size_t i, size_t end) {
        if (s_[i] != '[') return i + 1;
        if (i + 1 >= end) {
            add(i, "a '[' just before the end marker is dropped; write [[ for a bracket");
            return i + 1;
        }
        const uint8_t d = s_[i + 1];
        if (d == '[') return i + 2;
        if (d == 'E') {
            // The bound of 3 keeps the index inside "ND]". The byte that broke the marker is
            // skipped by the return below, just as in findEndMarker, so a '[' in that place opens
            // nothing: "[E[Sw 5]" goes on at offset 3, the 'S'.
            size_t j = i + 2;
            while (j < end && j - i - 2 < 3 && s_[j] == static_cast<uint8_t>("ND]"[j - i - 2])) ++j;
            add(i, "'[E' that does not make the end marker [END]: the reader drops it and draws what follows");
            return j + 1;
        }
        const size_t group = kGroups.find(static_cast<char>(d));
        if (group == std::string_view::npos) {
            add(i, "'[' then " + shown(d) + " is no command: the '[' is dropped; write [[ for a bracket");
            return i + 2;
        }
        std::string name(1, static_cast<char>(d));
        size_t sep = i + 2;
        if (d != 'M') {
            if (i + 2 >= end) return incomplete(i);
            const uint8_t sub = s_[i + 2];
            if (kSubLetters[group].find(static_cast<char>(sub)) == std::string_view::npos || sub == 0) {
                add(i, "unknown command " + name + std::string(1, static_cast<char>(sub)) + ": group " + name +
                           " has " + spaced(kSubLetters[group]) + "; the rest is drawn as text");
                return i + 3;
            }
            name += static_cast<char>(sub);
            sep = i + 3;
        }
        if (sep >= end) return incomplete(i);
        return command(i, *findCommand(name), sep, end);
    }

    static std::string spaced(std::string_view letters) {
        std::string out;
        for (const char l : letters) {
            if (!out.empty()) out += ' ';
            out += l;
        }
        return out;
    }

    size_t incomplete(size_t i) {
        add(i, "the command runs into the end of the script");
        return s_.size();
    }

    // Reads one parameter as the player does: its first byte whatever it is,
    // then up to a ',' or ']'. Returns false when the script ends first.
    bool readToken(size_t& j, size_t end, Token& t, uint8_t& ender) {
        t.offset = j;
        if (j >= end) return false;
        // The first byte is taken untested, so even a ',' or ']' there belongs to the token. A
        // token that was read is therefore at least one byte long, which checkToken relies on for
        // text[0].
        ++j;
        while (j < end && s_[j] != ',' && s_[j] != ']') ++j;
        if (j >= end) return false;
        t.length = j - t.offset;
        ender = s_[j];
        t.value = leadingValue(t.offset, j);
        if (ender == ',') ++j;  // a ']' is given back and read again
        return true;
    }

    // Stops at the first byte that is no digit, and after five digits at most: "12x" gives 12 and
    // "x" gives 0. The value wraps at 16 bits, so 99999 becomes 34463.
    uint16_t leadingValue(size_t from, size_t to) const {
        uint16_t v = 0;
        for (size_t k = from; k < std::min(to, from + 5) && s_[k] >= '0' && s_[k] <= '9'; ++k) {
            v = static_cast<uint16_t>(v * 10 + (s_[k] - '0'));
        }
        return v;
    }

    size_t command(size_t start, const CommandSpec& spec, size_t sep, size_t end) {
        const std::string name(spec.name);
        // The byte after the name is the separator whatever it is. In "[Sw5]" that is the '5',
        // which leaves no parameter, so the count check below adds a second finding.
        const uint8_t separator = s_[sep];
        if (separator >= '0' && separator <= '9') {
            add(sep, "no separator after " + name + ": the " + shown(separator) +
                         " is read as the separator, not as part of a parameter");
        }
        // What the author wrote: the parameters up to the first ']'.
        size_t close = sep + 1;
        while (close < end && s_[close] != ']') ++close;
        if (close >= end) {
            add(start, name + " is never closed by a ']'");
            return end;
        }
        // The count is the commas plus one, less one for a trailing comma. In "[Sw 5,]" the
        // separator is at 3 and the ']' at 6; the one comma gives 2, reduced to 1, which matches
        // the table.
        size_t written = 0;
        if (close > sep + 1) {
            written = 1 + static_cast<size_t>(std::count(s_.begin() + static_cast<long>(sep) + 1,
                                                        s_.begin() + static_cast<long>(close), ','));
            if (s_[close - 1] == ',') --written;  // "[Sw 5,]": the ']' is only the closing byte
        }

        // An empty parameter takes the ',' or ']' after it as its first byte.
        for (size_t k = sep + 1; k < close && written > 0; ++k) {
            // A ',' counts as an empty parameter only where a parameter should start, as in "[Pr
            // ,5]" or "[Pr 1,,5]". The tokens would no longer line up with the written parameters,
            // so the command is not read further and the walk resumes after its ']'.
            if ((k == sep + 1 || s_[k - 1] == ',') && s_[k] == ',') {
                add(k, "an empty parameter of " + name + ": the reader takes the byte after it as its first");
                return close + 1;
            }
        }
        std::string params(spec.params);
        const uint16_t firstValue = leadingValue(sep + 1, close);
        // A colour count of 3 turns "w" into "wbbb", so four parameters are expected. The limit of
        // 8 keeps the index inside the nine counts. A higher pattern has no count to compare with,
        // so the mismatch is passed over below and checkValues reports the pattern itself.
        if (spec.name == "Tg" && firstValue <= 8) params.append(c_.patternColourCounts[firstValue], 'b');
        if (written != params.size() && !(spec.name == "Tg" && firstValue > 8)) {
            std::string expected = plural(params.size(), "parameter");
            if (spec.name == "Tg") expected += " for pattern " + std::to_string(firstValue);
            add(start, name + " takes " + expected + ", has " + std::to_string(written));
            return close + 1;
        }

        // What the player reads, now that it matches what was written.
        std::vector<Token> tokens;
        size_t j = sep + 1;
        for (size_t k = 0; k < params.size(); ++k) {
            Token t{};
            uint8_t ender = 0;
            if (!readToken(j, end, t, ender)) return incomplete(start);
            tokens.push_back(t);
        }
        for (size_t k = 0; k < tokens.size(); ++k) checkToken(tokens[k], params[k], name);
        checkValues(start, spec.name, tokens);
        // When the written count matched, j is on the ']' here: readToken stays on a ']' that
        // ended the last token, and steps over a trailing ',' onto it.
        return j + 1;  // past the closing byte
    }

    void checkToken(const Token& t, char kind, const std::string& name) {
        const std::string_view text(reinterpret_cast<const char*>(s_.data()) + t.offset, t.length);
        if (t.length > 4) {
            add(t.offset, "parameter of " + name + " longer than four bytes: '" + std::string(text) + "'");
            return;
        }
        if (text[0] < '0' || text[0] > '9') {
            add(t.offset, "parameter of " + name + " reads as 0: it does not start with a digit");
            return;
        }
        // Spaces after the number are accepted, so "12 " passes, while "1 2" and "12x" are
        // reported with the value of their leading digits.
        const size_t digits = text.find_first_not_of("0123456789");
        if (digits != std::string_view::npos && text.find_first_not_of(' ', digits) != std::string_view::npos) {
            add(t.offset, "parameter '" + std::string(text) + "' of " + name + " reads as " + std::to_string(t.value));
        }
        if (kind == 'b' && t.value > 255) {
            add(t.offset, "value " + std::to_string(t.value) + " of " + name + " acts as " +
                              std::to_string(t.value & 0xFF) + ": only its low 8 bits are used");
        }
    }

    void range(const Token& t, const std::string& what, unsigned low, unsigned high) {
        if (t.value < low || t.value > high) {
            add(t.offset, what + " " + std::to_string(t.value) + " is outside " + std::to_string(low) + " to " +
                              std::to_string(high));
        }
    }

    unsigned bandGlyphHeight() const {
        // The modulo keeps the index inside the eight heights after a Tf with a slot out of range,
        // which is reported but still stored.
        const unsigned h = c_.fontHeights[fontSlot_ % 8];
        return doubleHeight_ ? 2 * h : h;
    }

    // command has read one token for each letter of the parameter list before it calls this, so
    // the fixed indexes into t are within bounds.
    void checkValues(size_t start, std::string_view name, const std::vector<Token>& t) {
        const std::string n(name);
        if (name[0] == 'C') range(t[0], n + " slot", 0, 15);
        if (name == "M" && (t[0].value & 0xFF) != 0 && c_.songNotes == 0) {
            add(start, "M " + std::to_string(t[0].value) + " turns the music on, but the song has no notes");
        }
        if (name == "Pc") {
            for (size_t k = 1; k < 4; ++k) range(t[k], "colour level", 0, 63);
        }
        // The sum is computed as int and cannot wrap: 250,6 reaches exactly 256 and passes, 250,7
        // is reported.
        if (name == "Pr" && (t[1].value < 1 || t[0].value + t[1].value > 256)) {
            add(start, "Pr " + std::to_string(t[0].value) + "," + std::to_string(t[1].value) +
                           " needs a count of at least 1 and start + count at most 256");
        }
        if (name == "Tf") {
            range(t[0], "font slot", 0, 7);
            fontSlot_ = static_cast<uint8_t>(t[0].value);
        }
        if (name == "Td") doubleHeight_ = static_cast<uint8_t>(t[0].value);
        if (name == "Ts") range(t[0], "Ts", 0, 3);
        if (name == "Ti" || name == "Tg") {
            range(t[0], n + " pattern", 0, 8);
            if (name == "Tg" && t[0].value <= 8 && c_.patternColourCounts[t[0].value] == 0) {
                add(start, "Tg pattern " + std::to_string(t[0].value) + " has a colour count of 0");
            }
        }
        if (name == "Tl") {
            clipLeft_ = t[0].value;
            // The comparison uses the right bound in force at this point. To move the clip from 0
            // and 100 to 200 and 300, Tr 300 before Tl 200 gives no finding, while Tl 200 first is
            // reported, as 200 is not below 100.
            if (clipLeft_ >= clipRight_) {
                add(t[0].offset, "clip left " + std::to_string(clipLeft_) + " is not below clip right " +
                                     std::to_string(clipRight_));
            }
        }
        if (name == "Tr") {
            clipRight_ = t[0].value;
            if (clipRight_ > 320) {
                range(t[0], "clip right", 0, 320);
            } else if (clipLeft_ >= clipRight_) {
                add(t[0].offset, "clip right " + std::to_string(clipRight_) + " is not above clip left " +
                                     std::to_string(clipLeft_));
            }
        }
        if (name == "Tb") range(t[0], "bottom limit", 0, 166);
        // A height of 12 allows offsets 0 to 20; doubled to 24 it allows 0 to 8. Capping the
        // height at 32 keeps the unsigned subtraction from wrapping. A later Tf or Td does not
        // check this offset again.
        if (name == "Tv") range(t[0], "glyph offset", 0, 32 - std::min(32u, bandGlyphHeight()));
    }

    std::span<const uint8_t> s_;
    const LintContext& c_;
    std::vector<ScriptFinding> findings_;
    // This and the three members below are initialised from c_, which must stay declared above
    // them, since members are initialised in the order of their declaration.
    uint8_t fontSlot_ = c_.fontSlot;
    uint8_t doubleHeight_ = c_.doubleHeight;
    uint16_t clipLeft_ = c_.clipLeft;
    uint16_t clipRight_ = c_.clipRight;
};

}  // namespace

std::vector<ScriptFinding> lintScript(std::span<const uint8_t> script, const LintContext& context) {
    return Linter(script, context).run();
}

}  // namespace intro::authoring
