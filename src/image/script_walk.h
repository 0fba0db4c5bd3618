// One pass through a scroll script, byte for byte as the player's reader
// takes it, for the tools that check scripts: each drawn character and each
// bracket command goes to a visitor, which decides what to report.
//
// The grammar: "[[" draws a "["; "[END]" ends the pass, and a "[E", "[EN" or
// "[END" followed by any other byte draws that byte; a "[" before a byte that
// is no group letter of "CMPTS" vanishes and the byte is drawn. A command is
// "[", the group letter, the sub-letter (none for M), one separator byte of
// any value, the parameter tokens of its table, and one closing byte. A token
// is its first byte whatever it is, then bytes up to a "," or "]"; a "]" is
// given back, so it becomes the next token's first byte or the closing byte.
// An unknown sub-letter ends the command at once; the bytes after it are read
// afresh. After the closing byte the reader reads on as from the start.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace intro::script {

inline constexpr size_t kNone = static_cast<size_t>(-1);

// PatternColourCounts: how many colour values a Tg command of each pattern
// carries after its pattern number (the pattern is taken modulo 9).
using PatternCounts = std::array<uint8_t, 9>;

// The sub-letters of a group in the order of its table ("" for M and for a
// byte that is no group letter).
std::string_view subLetters(char group);

enum class CharKind : uint8_t {
    plain,       // an ordinary byte
    bracket,     // the second "[" of "[["
    brokenEnd,   // the byte that broke "[E", "[EN" or "[END" off the end marker
    notCommand,  // the byte after a "[" that starts no group; the "[" vanishes
};

struct ScriptChar {
    size_t open;    // the first byte that led to it (the "[" of an escape)
    size_t offset;  // the byte drawn
    uint8_t ch;
    CharKind kind;
};

struct ScriptToken {
    size_t offset;   // its first byte
    size_t length;   // the bytes before the "," or "]" that ended it
    uint8_t ender;   // "," or "]"
    uint16_t value;  // the leading digits of its first five bytes, as ParamBuffer holds them
};

struct ScriptCommand {
    char group = 0;      // 'C', 'M', 'P', 'T' or 'S'
    char sub = 0;        // the sub-letter as read; 0 for M
    bool known = true;   // false: the group has no such sub-letter, and nothing after it was read
    std::string params;  // one letter per parameter the reader takes: 's' slot, 'b' byte, 'w' word
    size_t open = 0;     // its "["
    size_t separator = kNone;
    std::vector<ScriptToken> tokens;
    size_t close = kNone;  // the closing byte
    uint8_t closeByte = 0;
    bool complete = false;  // false: the script ended inside it; what is here is all there was

    std::string name() const;  // "Cc", "M", "Tz"; the group letter alone before its sub-letter
};

class ScriptVisitor {
public:
    virtual ~ScriptVisitor() = default;
    virtual void character(const ScriptChar&) {}
    // Where the walk goes on: kNone for where the reader goes on; an offset
    // after the command's "[" to skip to it.
    virtual size_t command(const ScriptCommand&) { return kNone; }
    // The script ended inside a "[" begun at `open` (inEndMarker: inside
    // "[E", "[EN" or "[END"). A command the script cuts short comes to
    // command() with complete false.
    virtual void cut(size_t /*open*/, bool /*inEndMarker*/) {}
};

// Walks from byte 0 to the end marker and returns the offset of its "[", or
// kNone when the script ends first. The reader would then go on at byte 0 (it
// wraps at the end of ScriptText), so a checker reports a missing marker.
size_t walkScript(std::span<const uint8_t> script, const PatternCounts& counts, ScriptVisitor& visitor);

}  // namespace intro::script
