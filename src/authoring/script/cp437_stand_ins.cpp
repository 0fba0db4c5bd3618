#include "authoring/script/cp437_stand_ins.h"

#include <array>
#include <cstdio>
#include <utility>

#include "authoring/common/number_text.h"
#include "image/cp437.h"

namespace intro::authoring {

namespace {

// Punctuation, spaces and signs.
constexpr std::array<std::pair<char32_t, std::string_view>, 50> kSigns = {{
    {0x00A6, "|"},   {0x00A8, "\""},  {0x00A9, "(c)"}, {0x00AD, ""},    {0x00AE, "(R)"},
    {0x00AF, "-"},   {0x00B3, "3"},    {0x00B4, "'"},   {0x00B8, ","},   {0x00B9, "1"},
    {0x00BE, "3/4"}, {0x02BC, "'"},    {0x02C6, "^"},   {0x02DC, "~"},   {0x2002, " "},
    {0x2003, " "},   {0x2004, " "},    {0x2005, " "},   {0x2006, " "},   {0x2007, " "},
    {0x2008, " "},   {0x2009, " "},    {0x200A, " "},   {0x200B, ""},    {0x200C, ""},
    {0x200D, ""},    {0x2010, "-"},    {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},
    {0x2014, "-"},   {0x2015, "-"},    {0x2018, "'"},   {0x2019, "'"},   {0x201A, ","},
    {0x201B, "'"},   {0x201C, "\""},  {0x201D, "\""}, {0x201E, "\""}, {0x201F, "\""},
    {0x2026, "..."}, {0x2032, "'"},    {0x2033, "\""}, {0x2039, "<"},   {0x203A, ">"},
    {0x2044, "/"},   {0x20AC, "EUR"},  {0x2122, "TM"},  {0x2212, "-"},   {0x202F, " "},
}};

// Letters with an accent code page 437 lacks, as the letter alone: U+00C0
// to U+00FF (those it has are never asked for), then U+0100 to U+017F.
constexpr std::string_view kLatin1 = "AAAAAA?CEEEEIIIIDNOOOOOxOUUUUY??aaaaaa?ceeeeiiiidnooooo?ouuuuy?y";
// Indexed by the character's distance from U+0100, so each position must stay put: U+0142 is index
// 66, an "l". A '?' marks a character with no single-letter form here.
constexpr std::string_view kLatinA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNn?NnOoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
constexpr std::array<std::pair<char32_t, std::string_view>, 9> kTwoLetters = {{
    {0x00DE, "Th"}, {0x00FE, "th"}, {0x0132, "IJ"}, {0x0133, "ij"}, {0x0149, "'n"},
    {0x0152, "OE"}, {0x0153, "oe"}, {0x0178, "Y"}, {0xFEFF, ""},
}};

// Judges by the first byte alone: 0xE2 gives 3. ASCII and stray continuation bytes give 1, and
// whether the sequence is valid is left to the decoder.
size_t sequenceLength(uint8_t lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

}  // namespace

std::optional<std::string_view> cp437StandIn(char32_t ch) {
    for (const auto& [c, text] : kSigns)
        if (c == ch) return text;
    // Searched before the letter tables, whose '?' would refuse characters such as U+0152 that are
    // written here as two letters.
    for (const auto& [c, text] : kTwoLetters)
        if (c == ch) return text;
    const auto letter = [](std::string_view table, size_t i) -> std::optional<std::string_view> {
        // No value means refused, while an empty text, as for a soft hyphen, means the character
        // is dropped on purpose. Callers must keep the two apart.
        if (i >= table.size() || table[i] == '?') return std::nullopt;
        return table.substr(i, 1);
    };
    if (ch >= 0xC0 && ch < 0x100) return letter(kLatin1, ch - 0xC0);
    if (ch >= 0x100 && ch < 0x180) return letter(kLatinA, ch - 0x100);
    return std::nullopt;
}

std::string characterName(char32_t ch) {
    char number[16];
    // Pads to at least four digits: U+00E9, but U+1F600.
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(ch));
    std::string name = number;
    // Printable: not a control, a combining mark or an invisible space.
    const bool shown = ch >= 0xA0 && !(ch >= 0x300 && ch < 0x370) && !(ch >= 0x2000 && ch <= 0x200F) &&
                       ch != 0x00AD && ch != 0xFEFF && !(ch >= 0xD800 && ch < 0xE000);
    if (!shown) return name;
    std::string utf8;
    // There is no one-byte case because nothing below U+00A0 gets this far. U+2026 takes the
    // three-byte form, E2 80 A6.
    if (ch < 0x800) {
        utf8 = {static_cast<char>(0xC0 | (ch >> 6)), static_cast<char>(0x80 | (ch & 0x3F))};
    } else if (ch < 0x10000) {
        utf8 = {static_cast<char>(0xE0 | (ch >> 12)), static_cast<char>(0x80 | ((ch >> 6) & 0x3F)),
                static_cast<char>(0x80 | (ch & 0x3F))};
    } else {
        utf8 = {static_cast<char>(0xF0 | (ch >> 18)), static_cast<char>(0x80 | ((ch >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((ch >> 6) & 0x3F)), static_cast<char>(0x80 | (ch & 0x3F))};
    }
    return name + " " + utf8;
}

Cp437Text toCp437WithStandIns(std::string_view line) {
    Cp437Text out;
    size_t column = 1;
    // The column counts characters, not bytes, and moves on once a turn however the turn ends.
    // "a…b" gives the bytes "a...b" with columns 1, 2, 2, 2, 3.
    for (size_t at = 0; at < line.size(); ++column) {
        // A sequence cut off by the end of the line is shortened to what is left, and the decoder
        // then refuses it.
        const size_t length = std::min(sequenceLength(static_cast<uint8_t>(line[at])), line.size() - at);
        const intro::Cp437Line one = intro::utf8LineToCp437(line.substr(at, length));
        if (one) {
            for (const uint8_t b : one.bytes) {
                out.bytes.push_back(b);
                out.columns.push_back(column);
            }
            at += length;
            continue;
        }
        const intro::Cp437DecodeError& e = *one.error;
        if (e.kind == intro::Cp437DecodeError::Kind::MalformedUtf8) {
            out.refused.push_back({column, "the text is not valid UTF-8 here"});
            // Each bad byte therefore takes a column and a refusal of its own.
            at += 1;  // the next byte may start a character again
            continue;
        }
        at += length;
        const std::optional<std::string_view> standIn = cp437StandIn(e.character);
        if (!standIn) {
            out.refused.push_back({column, characterName(e.character) +
                                               " has no place in code page 437, nor a fair "
                                               "stand-in there: leave it out or write it in "
                                               "other characters"});
            continue;
        }
        out.replaced.push_back({e.character, out.bytes.size()});
        for (const char c : *standIn) {
            out.bytes.push_back(static_cast<uint8_t>(c));
            out.columns.push_back(column);
        }
    }
    return out;
}

std::string standInNote(char32_t ch, size_t count) {
    const std::string_view text = *cp437StandIn(ch);
    const std::string written = text.empty() ? "left out (it shows nothing)" : "written as " + std::string(text);
    return characterName(ch) + " is " + written + ": code page 437 has no place for it" +
           (count > 1 ? " (" + thousands(count) + " in all)" : "");
}

}  // namespace intro::authoring
