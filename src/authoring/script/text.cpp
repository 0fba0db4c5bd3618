/*
 * Converts a script both ways between the author's UTF-8 text and the code page 437 bytes of an
 * image. convertScript walks the text line by line and appends to bytes and positions in lockstep,
 * so that place can turn a byte offset back into a line and column. Refused characters and remarks
 * are gathered on the way and dealt with once the whole text is read. findEndMarker serves both
 * directions: it tells convertScript whether to append a marker, and scriptToText from where zero
 * bytes count as padding.
 */
#include "authoring/script/text.h"

#include <algorithm>
#include <map>
#include <utility>

#include "authoring/common/input_error.h"
#include "authoring/script/cp437_stand_ins.h"
#include "image/cp437.h"

namespace intro::authoring {

namespace {

constexpr std::string_view kEndMarker = "[END]";

}  // namespace

// The base class is built before each_, so front() is read while the list is still whole and the
// move comes after. The list must not be empty; convertScript throws only when something was
// refused.
UnwritableCharacters::UnwritableCharacters(std::vector<InputError> each)
    : InputError(each.front().place(), each.front().reason()), each_(std::move(each)) {}

std::string ConvertedScript::place(size_t offset) const {
    if (offset >= positions.size()) return "the end of the script";
    return linePlace(positions[offset].line, positions[offset].column);
}

// Advances by the units of the grammar instead of searching for the five bytes, since a '['
// already used up cannot open a marker. In "[E[END]" the scan at 0 sees 'E', finds '[' at 2 in
// place of 'N' and goes on at 3, so the result is 7, the size.
size_t findEndMarker(std::span<const uint8_t> script) {
    const size_t n = script.size();
    for (size_t i = 0; i + 1 < n;) {
        if (script[i] != '[') {
            ++i;
            continue;
        }
        if (script[i + 1] == '[') {
            i += 2;
            continue;
        }
        if (script[i + 1] == 'E') {
            size_t j = i + 2;
            for (const char expected : std::string_view("ND]")) {
                if (j >= n || script[j] != static_cast<uint8_t>(expected)) break;
                ++j;
            }
            if (j == i + 5) return i;
            i = j + 1;  // the byte that broke the marker is drawn, whatever it is
            continue;
        }
        ++i;  // a command or a dropped "[": its letters are ordinary bytes here
    }
    return n;
}

std::string scriptToText(std::span<const uint8_t> script, size_t width) {
    size_t end = script.size();
    const size_t marker = findEndMarker(script);
    // Without a marker this equals the size, so the loop below drops nothing and zeros at the end
    // of such a script stay.
    const size_t markerEnd = marker == script.size() ? marker : marker + kEndMarker.size();
    while (end > markerEnd && script[end - 1] == 0) --end;
    const std::span<const uint8_t> content = script.first(end);

    std::string out;
    size_t column = 0;
    for (size_t i = 0; i < content.size(); ++i) {
        const uint8_t b = content[i];
        // A break at a space becomes that space again when the lines are
        // joined, as long as neither side of it ends in a space or a "".
        if (b == ' ' && column >= width && i > 0 && content[i - 1] != ' ' && content[i - 1] != '\\' &&
            i + 1 < content.size() && content[i + 1] != ' ') {
            // The newline stands in for the space. A break comes only once `width` characters are
            // on the line, so `width` is the least length of a broken line, not the greatest.
            out += '\n';
            column = 0;
            continue;
        }
        if (b == 0) out += '\0';
        else out += intro::cp437ToUtf8(b);
        ++column;
    }
    // The last line: a trailing "\" is doubled so it stays one drawn
    // backslash; trailing spaces are kept by a join marker after them.
    if (!content.empty() && content.back() == '\\') out += '\\';
    else if (!content.empty() && content.back() == ' ') out += '\\';
    out += '\n';
    return out;
}

ConvertedScript convertScript(std::string_view text) {
    ConvertedScript out;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    bool joinPending = false;   // a line has been written and may need a space after it
    bool noSpaceNext = false;   // the last line ended in "\"
    SourcePosition lastEnd{1, 1};
    std::vector<InputError> refused;
    std::map<char32_t, std::pair<size_t, size_t>> standIns;  // the count, the first byte
    for (size_t lineNumber = 1; !text.empty() || lineNumber == 1; ++lineNumber) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // The CR goes first, or it would shield the spaces before it from the trim below. The trim
        // in turn precedes the backslash test, so a "\" followed by spaces still joins.
        if (line.ends_with('\r')) line.remove_suffix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (line.empty()) {
            if (text.empty() && nl == std::string_view::npos) break;
            // joinPending and noSpaceNext stay as they are, so a join asked for before a blank
            // line still holds after it.
            continue;
        }
        bool joinNext = false;
        if (line.ends_with("\\\\")) {
            line.remove_suffix(1);
        } else if (line.ends_with('\\')) {
            line.remove_suffix(1);
            joinNext = true;
        }
        const Cp437Text converted = toCp437WithStandIns(line);
        for (const Cp437Text::Refused& r : converted.refused)
            refused.emplace_back(linePlace(lineNumber, r.column), r.reason);
        if (joinPending && !noSpaceNext) {
            out.bytes.push_back(' ');
            out.positions.push_back(lastEnd);
        }
        // This has to run after the joining space is pushed and before the line's own bytes are:
        // only then is out.bytes.size() the script offset where this line starts, to which r.byte
        // is added.
        for (const Cp437Text::Replaced& r : converted.replaced) {
            auto& [count, offset] = standIns[r.character];
            if (count++ == 0) offset = out.bytes.size() + r.byte;
        }
        for (size_t i = 0; i < converted.bytes.size(); ++i) {
            out.bytes.push_back(converted.bytes[i]);
            out.positions.push_back({lineNumber, converted.columns[i]});
        }
        lastEnd = {lineNumber, converted.columns.empty() ? 1 : converted.columns.back() + 1};
        joinPending = true;
        noSpaceNext = joinNext;
        if (nl == std::string_view::npos) break;
    }
    if (!refused.empty()) throw UnwritableCharacters(std::move(refused));
    for (const auto& [character, use] : standIns) out.notes.push_back({use.second, standInNote(character, use.first)});
    std::sort(out.notes.begin(), out.notes.end(),
              [](const ScriptNote& a, const ScriptNote& b) { return a.offset < b.offset; });
    const size_t tabs = static_cast<size_t>(std::count(out.bytes.begin(), out.bytes.end(), uint8_t{'\t'}));
    if (tabs > 0) {
        const auto first = static_cast<size_t>(std::find(out.bytes.begin(), out.bytes.end(), uint8_t{'\t'}) -
                                                out.bytes.begin());
        out.notes.push_back({first, "a tab is drawn as the character \u25CB (byte 9 of code page 437), not as "
                                    "space" + std::string(tabs > 1 ? " (" + std::to_string(tabs) + " tabs in all)" : "") +
                                    "; use spaces"});
    }
    if (findEndMarker(out.bytes) == out.bytes.size()) {
        for (const char c : kEndMarker) {
            out.bytes.push_back(static_cast<uint8_t>(c));
            out.positions.push_back(lastEnd);
        }
        out.addedEndMarker = true;
    }
    // The marker is included in the count: text without its own marker can hold 6,995 bytes, as
    // 6,995 + 5 is exactly 7,000.
    if (out.bytes.size() > kScriptCapacity) {
        throw InputError(out.place(kScriptCapacity),
                         "the script runs past the 7,000 bytes an image holds (" + std::to_string(out.bytes.size()) +
                             " with the end marker)");
    }
    return out;
}

}  // namespace intro::authoring
