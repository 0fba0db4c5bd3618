// One pass through a scroll script, byte for byte as the player's reader
// takes it, for the tools that check scripts: each drawn character and each
// bracket command goes to a visitor, which decides what to report.
//
// "[[" draws a "["; "[END]" ends the pass, and a "[E", "[EN" or "[END" before
// any other byte draws that byte; a "[" before a byte that is no group letter
// of "CMPTS" vanishes. A command is "[", its group letter, its sub-letter
// (none for M), one separator byte of any value, the tokens of its table and
// one closing byte. A token is its first byte, whatever it is, and the bytes up
// to a "," or "]"; a "]" is given back, to be read again. An unknown sub-letter
// ends the command at once.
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

// PatternColourCounts: how many colour values follow the pattern of a Tg
// command (the pattern taken modulo 9).
using PatternCounts = std::array<uint8_t, 9>;

// A group's sub-letters in table order ("" for M and for any other byte).
std::string_view subLetters(char group);

enum class CharKind : uint8_t {
    plain,
    bracket,     // the second "[" of "[["
    brokenEnd,   // the byte that broke "[E", "[EN" or "[END" off the end marker
    notCommand,  // the byte after a "[" that starts no group
};

struct ScriptChar {
    size_t open;    // its first byte (the "[" of an escape)
    size_t offset;  // the byte drawn
    uint8_t ch;
    CharKind kind;
};

struct ScriptToken {
    size_t offset;
    size_t length;   // the bytes before the "," or "]" that ended it
    uint8_t ender;
    uint16_t value;  // the leading digits of its first five bytes, as ParamBuffer keeps them
};

struct ScriptCommand {
    char group = 0;      // 'C', 'M', 'P', 'T' or 'S'
    char sub = 0;        // as read; 0 for M
    bool known = true;   // false: no such sub-letter, and nothing after it was read
    std::string params;  // one letter per parameter read: 's' slot, 'b' byte, 'w' word
    size_t open = 0;     // its "["
    size_t separator = kNone;
    std::vector<ScriptToken> tokens;
    size_t close = kNone;  // the closing byte
    uint8_t closeByte = 0;
    bool complete = false;  // false: the script ended inside it

    std::string name() const;  // "Cc", "M", "Tz"; the group letter alone before its sub-letter
};

class ScriptVisitor {
public:
    virtual ~ScriptVisitor() = default;
    virtual void character(const ScriptChar&) {}
    // kNone to read on as the reader does; an offset after the "[" to go on there.
    virtual size_t command(const ScriptCommand&) { return kNone; }
    // The script ended inside a "[" (or "[E", "[EN", "[END") begun at `open`.
    virtual void cut(size_t /*open*/, bool /*inEndMarker*/) {}
};

// Walks from byte 0 to the end marker and returns the offset of its "[", or
// kNone when the script ends first (where the reader would wrap to byte 0).
size_t walkScript(std::span<const uint8_t> script, const PatternCounts& counts, ScriptVisitor& visitor);

}  // namespace intro::script
