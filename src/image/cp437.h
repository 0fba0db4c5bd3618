// Code page 437 as the IBM PC text screen shows it: every byte is a visible
// character, the control range 00h-1Fh and 7Fh included (01h is a smiling
// face, 7Fh a house). Used to turn the emulated text screen into UTF-8 and
// UTF-8 text back into screen bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace intro {

// The Unicode character the screen shows for a byte. 00h shows as U+0020 (the
// screen shows it blank, and a space is what text tools expect); FFh is the
// no-break space U+00A0.
char32_t cp437ToUnicode(uint8_t code);

// The same character as UTF-8 (1 to 3 bytes).
std::string cp437ToUtf8(uint8_t code);

// The byte that shows a character, if code page 437 has one. Besides the
// screen's own characters (cp437ToUnicode of every byte but 00h), this takes
// U+0000-U+001F and U+007F to the byte of the same value, and a few
// look-alikes that text editors write in their place (U+03B2 beta for E1h,
// U+2126 ohm for EAh, U+03BC mu for E6h, ...).
std::optional<uint8_t> utf8ToCp437(char32_t ch);

struct Cp437DecodeError {
    enum class Kind { MalformedUtf8, NotInCodePage };
    Kind kind;
    std::size_t column;           // 1-based, counted in characters (code points) of the line
    char32_t character;           // the character without a place (0 when malformed)
    std::string message() const;  // e.g. "column 7: U+20AC has no place in code page 437"
};

struct Cp437Line {
    std::vector<uint8_t> bytes;             // the line up to (not including) the first error
    std::optional<Cp437DecodeError> error;  // empty when the whole line converted
    explicit operator bool() const { return !error.has_value(); }
};

// Decodes one line of UTF-8 into screen bytes, stopping at the first byte
// sequence that is not valid UTF-8 (overlong forms, surrogates and values
// past U+10FFFF included) or the first character with no place in the code
// page. Line ends are the caller's: a CR or LF in the text becomes the byte
// 0Dh or 0Ah like any other control character.
Cp437Line utf8LineToCp437(std::string_view line);

// Encodes a row of screen bytes as UTF-8, one character per byte.
std::string cp437RowToUtf8(std::span<const uint8_t> row);

}  // namespace intro
