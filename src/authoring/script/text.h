// The scroll script as an author writes it, a UTF-8 text file, turned into
// the bytes of ScriptText in the text screen's code page.
//
// Line breaks: the lines of the file are joined with one space, so a
// paragraph can be wrapped freely; a blank line adds nothing (it only lays
// out the file); a line ending in "\" joins the next with no space at all
// (the "\" is dropped; end a line with "\\" for one drawn backslash).
// Trailing spaces and tabs of a line are dropped, as editors show none;
// leading ones are kept, since spaces are spacing in a scroller. A byte-order
// mark at the start is skipped, and CR LF line ends count as LF.
// The end marker "[END]" is added when the text has none.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/common/input_error.h"
#include "image/layout.h"

namespace intro::authoring {

inline constexpr size_t kScriptCapacity = layout::kScriptTextSize;

struct SourcePosition {
    size_t line = 0;    // 1-based
    size_t column = 0;  // 1-based, in characters
};

// A remark on text that converts but may not show as its author thinks.
struct ScriptNote {
    size_t offset;  // the byte it is about
    std::string message;
};

struct ConvertedScript {
    std::vector<uint8_t> bytes;             // ending with the end marker
    std::vector<SourcePosition> positions;  // of each byte; an added end marker at the end of the text
    bool addedEndMarker = false;
    // A tab inside a line is byte 9, which the screen draws as a circle:
    // one note at the first, with the count.
    std::vector<ScriptNote> notes;
    // "line 3, column 7" for a byte of the script
    std::string place(size_t offset) const;
};

// Every character of a script that has no place in code page 437, nor a
// stand-in (cp437_stand_ins.h), each with its line and column; what() is
// the first.
class UnwritableCharacters : public InputError {
public:
    explicit UnwritableCharacters(std::vector<InputError> each);
    const std::vector<InputError>& each() const { return each_; }

private:
    std::vector<InputError> each_;
};

// Characters code page 437 lacks are written as their stand-ins, with a
// note for each kind at its first place. Throws UnwritableCharacters for
// those with none, and InputError at the first byte that does not fit the
// 7,000.
ConvertedScript convertScript(std::string_view utf8);

// The text of a script as an author would write it, such that
// convertScript gives the same bytes back: each byte as the character the
// screen shows for it (byte 0 as U+0000), lines broken at spaces near
// `width` characters, a backslash doubled or added where a line end would
// otherwise change the bytes. Zero bytes after the end marker (the padding
// of the area) are left out.
std::string scriptToText(std::span<const uint8_t> script, size_t width = 72);

// Where the reader meets its first end marker, following the script's
// grammar (so "[[END]" holds none); the size when there is none.
size_t findEndMarker(std::span<const uint8_t> script);

}  // namespace intro::authoring
