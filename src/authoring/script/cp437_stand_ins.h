// Characters the text screen's code page 437 lacks, but that authors type
// every day (editors and word processors turn "--" into a dash and quotes
// into curly ones) or that have a plain stand-in: each is written as the
// code page's nearest (an en dash as "-", a curly quote as a straight one,
// an ellipsis as "...", (c) for the copyright sign, a letter without the
// accent CP437 has no place for). A character with no fair stand-in (an
// emoji, a Greek or Cyrillic letter the code page lacks) is refused, every
// one of them with its line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace intro::authoring {

// The text written for a character code page 437 has no place for, if it
// has a fair stand-in: ASCII, or nothing for the invisible ones (a
// zero-width space, a soft hyphen).
std::optional<std::string_view> cp437StandIn(char32_t ch);

// "U+201C â" (the character after its number when it is printable).
std::string characterName(char32_t ch);

// One line of UTF-8 in code page 437, stand-ins put in.
struct Cp437Text {
    std::vector<uint8_t> bytes;
    std::vector<size_t> columns;  // of each byte: the character of the line it came from, 1-based
    struct Replaced {
        char32_t character;
        size_t byte;  // the first byte written for it
    };
    std::vector<Replaced> replaced;
    struct Refused {
        size_t column;
        std::string reason;  // "U+1F600 ... has no place in code page 437 ..."
    };
    std::vector<Refused> refused;
};
Cp437Text toCp437WithStandIns(std::string_view line);

// The note for `count` stand-ins for `ch`.
std::string standInNote(char32_t ch, size_t count);

}  // namespace intro::authoring
