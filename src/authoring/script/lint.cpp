/*
 * Reads a script the way the player does and reports what would not play as written. Linter finds
 * the end marker, then has walkScript call it back for the characters and commands before it. For
 * a command it first compares the parameters as written with those the reader takes, and only when
 * they agree does it check the values. Font, glyph height and clip window start from the image's
 * settings and change as commands set them, so a finding depends on what came earlier in the
 * script.
 */
#include "authoring/script/lint.h"

#include <algorithm>
#include <string_view>

#include "authoring/script/text.h"
#include "image/layout.h"
#include "image/script_walk.h"

namespace intro::authoring {

using namespace layout;

// Takes a snapshot of the settings a script starts under, so it must be made after the image has
// its final values; later changes to the image do not reach it.
LintContext LintContext::of(const IntroImage& image) {
    LintContext c;
    for (size_t i = 0; i < 9; ++i) c.patternColourCounts[i] = kPatternColourCounts.get(image, i);
    for (size_t i = 0; i < 8; ++i) c.fontHeights[i] = kFontSlotHeights.get(image, i);
    c.clipLeft = kClipLeft.get(image);
    c.clipRight = kClipRight.get(image);
    c.fontSlot = kFontSlot.get(image);
    c.doubleHeight = kDoubleHeight.get(image);
    c.songNotes = kSongNoteCount.get(image);
    // Off by default because an image's script area is longer than its script; a caller with the
    // bare script turns it on.
    c.textAfterEndIsFinding = false;
    return c;
}

namespace {

std::string shown(uint8_t b) {
    // Starts at 0x21 because a quoted space would be hard to see in a message; it gets words of
    // its own.
    if (b >= 0x21 && b < 0x7F) return "'" + std::string(1, static_cast<char>(b)) + "'";
    if (b == ' ') return "a space";
    return "byte " + std::to_string(b);
}

std::string plural(size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string spaced(std::string_view letters) {
    std::string out;
    for (const char l : letters) {
        if (!out.empty()) out += ' ';
        out += l;
    }
    return out;
}

using script::kNone;
using Token = script::ScriptToken;

// Follows the script as the player's reader does, up to the end marker. Where
// a command's parameters as written (up to its first "]") do not match what
// the reader takes, it reports that and goes on after that "]", as the author
// meant, instead of following the reader into the text.
class Linter : public script::ScriptVisitor {
public:
    // Keeps a view of the script and a reference to the context, so both must outlive the linter.
    Linter(std::span<const uint8_t> s, const LintContext& c) : s_(s), c_(c) {}

    std::vector<ScriptFinding> run() {
        const size_t n = s_.size();
        // A result equal to the script's length means there is no marker; the walk then covers the
        // whole script.
        end_ = findEndMarker(s_);
        if (end_ == n) {
            // The finding points at the last byte, or at 0 for an empty script, where n - 1 would
            // wrap.
            add(n ? n - 1 : 0, "the script has no end marker [END] within its " + std::to_string(n) + " bytes");
        } else if (end_ + 5 > kScriptCapacity) {
            // The marker [END] is five bytes long, so it must start at least five before the
            // capacity.
            add(end_, "the end marker ends past the 7,000 bytes an image holds");
        }
        if (n > kScriptCapacity) add(kScriptCapacity, "text past the 7,000 bytes an image holds");
        if (end_ < n && c_.textAfterEndIsFinding && end_ + 5 < n) {
            add(end_ + 5, "text after the end marker is never shown");
        }
        // The walk stops short of the marker, so a command still open there counts as incomplete
        // and cannot take the marker's bytes as parameters.
        script::walkScript(s_.first(end_), c_.patternColourCounts, *this);
        // The findings on the end marker were added before the walk, so the list is out of order.
        // A stable sort keeps findings at the same offset in the order they were made.
        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const ScriptFinding& a, const ScriptFinding& b) { return a.offset < b.offset; });
        return findings_;
    }

private:
    void add(size_t offset, std::string message) { findings_.push_back({offset, std::move(message)}); }

    void character(const script::ScriptChar& c) override {
        if (c.kind == script::CharKind::brokenEnd) brokenEndMarker(c.open);
        if (c.kind == script::CharKind::notCommand) {
            add(c.open, "'[' then " + shown(c.ch) + " is no command: the '[' is dropped; write [[ for a bracket");
        }
    }

    void cut(size_t open, bool inEndMarker) override {
        if (inEndMarker) brokenEndMarker(open);
        else add(open, "a '[' just before the end marker is dropped; write [[ for a bracket");
    }

    void brokenEndMarker(size_t open) {
        add(open, "'[E' that does not make the end marker [END]: the reader drops it and draws what follows");
    }

    void incomplete(size_t open) { add(open, "the command runs into the end of the script"); }

    // Returns where the walk should go on. kNone leaves that to the reader's own position; close +
    // 1 skips past the ']' the author wrote, for when the reader would have stopped elsewhere.
    size_t command(const script::ScriptCommand& c) override {
        const std::string name = c.name();
        if (!c.known) {
            add(c.open, "unknown command " + name + ": group " + std::string(1, c.group) + " has " +
                            spaced(script::subLetters(c.group)) + "; the rest is drawn as text");
            return kNone;
        }
        const size_t sep = c.separator;
        if (sep == kNone) {
            incomplete(c.open);
            return kNone;
        }
        const uint8_t separator = s_[sep];
        // In "[Tf3]" the 3 is taken as the separator and no parameter remains. The checks go on,
        // so the missing parameter is reported as well.
        if (separator >= '0' && separator <= '9') {
            add(sep, "no separator after " + name + ": the " + shown(separator) +
                         " is read as the separator, not as part of a parameter");
        }
        // What the author wrote: the parameters up to the first ']'.
        size_t close = sep + 1;
        while (close < end_ && s_[close] != ']') ++close;
        // Stops at the end marker, so a ']' belonging to the marker cannot close the command.
        if (close >= end_) {
            add(c.open, name + " is never closed by a ']'");
            return kNone;
        }
        size_t written = 0;
        if (close > sep + 1) {
            // One more than the commas: "3,10" has one comma and counts as two parameters. An
            // empty list skips this and stays at 0.
            written = 1 + static_cast<size_t>(std::count(s_.begin() + static_cast<long>(sep) + 1,
                                                        s_.begin() + static_cast<long>(close), ','));
            if (s_[close - 1] == ',') --written;  // "[Sw 5,]": the ']' is only the closing byte
        }

        // An empty parameter takes the ',' or ']' after it as its first byte.
        for (size_t k = sep + 1; k < close && written > 0; ++k) {
            // Catches an empty parameter at the start or between two commas, as in "[Pr ,5]". One
            // after the last comma has already been taken off the count.
            if ((k == sep + 1 || s_[k - 1] == ',') && s_[k] == ',') {
                add(k, "an empty parameter of " + name + ": the reader takes the byte after it as its first");
                return close + 1;
            }
        }
        // A pattern out of range is the finding; its colour count means nothing.
        // (A script that ends just after "[Tg ]" holds no token.)
        const uint16_t firstValue = c.tokens.empty() ? 0 : c.tokens[0].value;
        const bool badPattern = name == "Tg" && firstValue > kMaxPattern;
        if (badPattern) {
            checkToken(c.tokens[0], 'w', name);
            // Only the first token is sure to be there, which is enough: for Tg the value checks
            // look at nothing but the pattern.
            checkValues(c.open, name, c.tokens);
            return close + 1;
        }
        // A Tg cut short before its pattern: the pattern reads as 0.
        const size_t wanted = c.tokens.empty() && name == "Tg" ? 1u + c_.patternColourCounts[0] : c.params.size();
        // A Tg takes its pattern and then that pattern's colours, so one with three colours wants
        // four parameters. On a mismatch the tokens are not checked, since the reader split them
        // differently from the author.
        if (written != wanted) {
            std::string expected = plural(wanted, "parameter");
            if (name == "Tg") expected += " for pattern " + std::to_string(firstValue);
            std::string message = name + " takes " + expected + ", has " + std::to_string(written);
            // "[Ti 1 16]": a space where a comma was meant.
            const std::string_view params(reinterpret_cast<const char*>(s_.data()) + sep + 1, close - sep - 1);
            const size_t inner = params.find_first_not_of(' ');
            // The hint needs a space between other characters: "1 16" has one at index 1, before
            // the last character at 3. Spaces only at the ends, as in " 1 ", give no hint.
            if (written < wanted && inner != std::string_view::npos &&
                params.find(' ', inner) < params.find_last_not_of(' '))
                message += ": parameters are separated by commas, as in [" + name + " " +
                           (name == "Ti" ? "1,16" : "...") + "]";
            add(c.open, message);
            return close + 1;
        }
        if (!c.complete) {
            incomplete(c.open);
            return kNone;
        }
        // What the player reads, now that it matches what was written.
        for (size_t k = 0; k < c.tokens.size(); ++k) checkToken(c.tokens[k], c.params[k], name);
        checkValues(c.open, name, c.tokens);
        return kNone;
    }

    void checkToken(const Token& t, char kind, const std::string& name) {
        const std::string_view text(reinterpret_cast<const char*>(s_.data()) + t.offset, t.length);
        // Only one of the first two findings is given for a token, as each returns; the two below
        // can both apply.
        if (t.length > 4) {
            add(t.offset, "parameter of " + name + " longer than four bytes: '" + std::string(text) + "'");
            return;
        }
        if (text[0] < '0' || text[0] > '9') {
            add(t.offset, "parameter of " + name + " reads as 0: it does not start with a digit");
            return;
        }
        const size_t digits = text.find_first_not_of("0123456789");
        // Trailing spaces are harmless and pass; anything else after the digits, as in "1x2", is
        // reported with the value the reader makes of it.
        if (digits != std::string_view::npos && text.find_first_not_of(' ', digits) != std::string_view::npos) {
            add(t.offset, "parameter '" + std::string(text) + "' of " + name + " reads as " + std::to_string(t.value));
        }
        // A byte parameter of 300 acts as 44.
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
        // The remainder keeps the index inside the eight heights even after a Tf with a slot out
        // of range, which is reported but still remembered.
        const unsigned h = c_.fontHeights[fontSlot_ % 8];
        return doubleHeight_ ? 2 * h : h;
    }

    void checkValues(size_t start, std::string_view name, const std::vector<Token>& t) {
        const std::string n(name);
        if (name[0] == 'C') range(t[0], n + " slot", 0, kCycleSlots - 1);
        // Only the low byte decides, so M 256 counts as off and gives no finding.
        if (name == "M" && (t[0].value & 0xFF) != 0 && c_.songNotes == 0) {
            add(start, "M " + std::to_string(t[0].value) + " turns the music on, but the song has no notes");
        }
        if (name == "Pc") {
            // Token 0 is not a level; the three after it are.
            for (size_t k = 1; k < 4; ++k) {
                if (t[k].value <= 63) continue;
                std::string message = "colour level " + std::to_string(t[k].value) + " is outside 0 to 63";
                // The hint assumes an 8-bit level and divides by four: 200 is shown as 50, 255 as
                // 63. Above 255 that reading makes no sense, so no hint is given.
                if (t[k].value <= 255)
                    message += ": the DAC's levels are 6-bit; an 8-bit " + std::to_string(t[k].value) + " is " +
                               std::to_string(t[k].value >> 2);
                add(t[k].offset, message);
            }
        }
        // The end is exclusive: start 250 with count 6 reaches 256 and passes, while count 7 is
        // reported.
        if (name == "Pr" && (t[1].value < 1 || t[0].value + t[1].value > 256)) {
            add(start, "Pr " + std::to_string(t[0].value) + "," + std::to_string(t[1].value) +
                           " needs a count of at least 1 and start + count at most 256");
        }
        if (name == "Tf") {
            range(t[0], "font slot", 0, kMaxFontSlot);
            fontSlot_ = static_cast<uint8_t>(t[0].value);
        }
        if (name == "Td") doubleHeight_ = static_cast<uint8_t>(t[0].value);
        if (name == "Ts") range(t[0], "Ts", 0, kMaxSpeedStep);
        if (name == "Ti" || name == "Tg") {
            range(t[0], n + " pattern", 0, kMaxPattern);
            // The pattern is tested first so that the count is never looked up past the table.
            if (name == "Tg" && t[0].value <= kMaxPattern && c_.patternColourCounts[t[0].value] == 0) {
                add(start, "Tg pattern " + std::to_string(t[0].value) + " has a colour count of 0");
            }
        }
        if (name == "Tl") {
            clipLeft_ = t[0].value;
            // Compared with the right edge in force at this point. To move the window right past
            // its old edge, a script must give Tr before Tl, or the step between is reported.
            if (clipLeft_ >= clipRight_) {
                add(t[0].offset, "clip left " + std::to_string(clipLeft_) + " is not below clip right " +
                                     std::to_string(clipRight_));
            }
        }
        if (name == "Tr") {
            clipRight_ = t[0].value;
            // An edge past the maximum gets only the range finding, but it is remembered and later
            // Tl commands are measured against it.
            if (clipRight_ > kMaxClipRight) {
                range(t[0], "clip right", 0, kMaxClipRight);
            } else if (clipLeft_ >= clipRight_) {
                add(t[0].offset, "clip right " + std::to_string(clipRight_) + " is not above clip left " +
                                     std::to_string(clipLeft_));
            }
        }
        if (name == "Tb") range(t[0], "bottom limit", 0, kMaxBottomLimit);
        if (name == "Tv") {
            constexpr unsigned kRows = kColourCellRows;
            // The limit follows the font and double height in force here, so the same Tv may pass
            // before a Td and fail after it. Taking the smaller value keeps the subtraction from
            // wrapping: a glyph as tall as the cell or taller allows only offset 0.
            range(t[0], "glyph offset", 0, kRows - std::min(kRows, bandGlyphHeight()));
        }
    }

    std::span<const uint8_t> s_;
    const LintContext& c_;
    size_t end_ = 0;
    std::vector<ScriptFinding> findings_;
    // These copy from c_, so c_ must stay declared above them: members are initialised in order of
    // declaration.
    uint8_t fontSlot_ = c_.fontSlot;
    uint8_t doubleHeight_ = c_.doubleHeight;
    uint16_t clipLeft_ = c_.clipLeft;
    uint16_t clipRight_ = c_.clipRight;
};

}  // namespace

// Makes a new linter for each call, so no font or clip state carries over from one script to the
// next.
std::vector<ScriptFinding> lintScript(std::span<const uint8_t> script, const LintContext& context) {
    return Linter(script, context).run();
}

}  // namespace intro::authoring
