/*
 * Checks how an author's UTF-8 text becomes the bytes of a script, and what the linter says about
 * such bytes. Conversion joins lines, replaces characters that code page 437 lacks, appends the
 * end marker and keeps a source position for every byte. The linter works on the bytes alone and
 * reports byte offsets, which the tests turn back into columns through those positions. Its limits
 * come from a context, either the default one or one taken from an image.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/common/input_error.h"
#include "authoring/script/lint.h"
#include "authoring/script/text.h"
#include "image/default_image.h"
#include "image/layout.h"
#include "support/input_error_of.h"

namespace intro::authoring {
namespace {

// Lets converted bytes be compared with string literals, including those above 127.
std::string asText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ScriptText, LineBreaksJoinAsAuthorsExpect) {
    // In the "trailing" case the blanks before the line break go, while the joining space and the
    // two leading spaces stay, which makes three. The letter e after \x9F and \xE1 is spelled \x65
    // because a plain e would be read as another digit of the hex escape.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Hello\nworld", "Hello world[END]"},
        {"Hello\n\n\nworld\n", "Hello world[END]"},           // blank lines add nothing
        {"Hel\\\nlo", "Hello[END]"},                           // "\" joins with no space
        {"back\\\\\nslash", "back\\ slash[END]"},              // "\\" is one drawn backslash
        {"trailing   \t\r\n  leading", "trailing   leading[END]"},
        {"\xEF\xBB\xBFtext[END]", "text[END]"},                // BOM skipped, marker kept
        {"[[END] text", "[[END] text[END]"},                   // an escaped bracket is no marker
        {"", "[END]"},
        {"Gr\xC3\xBC\xC3\x9F\x65 \xE2\x99\xA5", "Gr\x81\xE1\x65 \x03[END]"},  // üß ♥ in code page 437
    };
    for (const auto& [source, script] : cases) {
        const ConvertedScript c = convertScript(source);
        EXPECT_EQ(asText(c.bytes), script) << source;
        // Every byte needs a position, the appended end marker's five included, or a later offset
        // could not be placed.
        EXPECT_EQ(c.positions.size(), c.bytes.size());
    }
    const ConvertedScript c = convertScript("ab\n  cd");
    // The bytes are a, b, the joining space, two leading spaces, c, d: offset 2 is the joining
    // space and offset 5 is the c.
    EXPECT_EQ(c.place(2), "line 1, column 3");  // the joining space sits at the end of line 1
    EXPECT_EQ(c.place(5), "line 2, column 3");
}

TEST(ScriptText, TypographicCharactersGetTheirStandInsWithANoteEach) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a \u2013 b \u2014 c", "a - b - c"},                  // en and em dash
        {"\u201Cquoted\u201D \u2018so\u2019", "\"quoted\" 'so'"},  // curly quotes
        {"wait\u2026", "wait..."},
        {"\u00A9 2027 \u00AE \u2122 5 \u20AC", "(c) 2027 (R) TM 5 EUR"},
        {"caf\u00E9 \u00C3o \u0141\u00F3d\u017A \u0152uvre", "caf\x82 Ao L\xA2" "dz OEuvre"},  // é is CP437's own
        {"zero\u200Bwidth", "zerowidth"},
        {"no\u00A0break", "no\xFF" "break"},                      // CP437 has it: no note
    };
    for (const auto& [source, bytes] : cases) {
        SCOPED_TRACE(source);
        const ConvertedScript c = convertScript(source);
        EXPECT_EQ(asText(c.bytes), bytes + "[END]");
        EXPECT_EQ(c.positions.size(), c.bytes.size());
    }
    // One note for each kind of character, at its first place, with the count.
    const ConvertedScript c = convertScript("\u201CHi\u201D\n\u201Cthere\u201D \u2014 \u00E9");
    // Opening and closing quotes count as separate kinds though both become the same byte; with
    // the dash that makes three notes, and é adds none because the code page has it.
    ASSERT_EQ(c.notes.size(), 3u);
    EXPECT_EQ(c.place(c.notes[0].offset), "line 1, column 1");
    EXPECT_EQ(c.notes[0].message, "U+201C \u201C is written as \": code page 437 has no place for it (2 in all)");
    EXPECT_EQ(c.place(c.notes[1].offset), "line 1, column 4");
    // Columns count characters, not UTF-8 bytes: the dash follows seven characters and a space, so
    // it is at column 9.
    EXPECT_EQ(c.place(c.notes[2].offset), "line 2, column 9");
    // A character found once gets no count in its note.
    EXPECT_EQ(c.notes[2].message, "U+2014 \u2014 is written as -: code page 437 has no place for it");
}

TEST(ScriptText, UnmappableTextIsListedWholeAndOverlongScriptsAreErrors) {
    try {
        convertScript("fine \u03BB\nprice \U0001F600 \xFF byte\n\u4E2D");
        ADD_FAILURE() << "no error";
    } catch (const UnwritableCharacters& e) {
        // Conversion goes on past the first bad character and throws one exception holding them
        // all, in text order. The emoji takes four bytes but one column, so the stray byte after
        // it and a space is at column 9.
        std::vector<std::string> each;
        for (const InputError& one : e.each()) each.push_back(one.what());
        EXPECT_EQ(each, (std::vector<std::string>{
                            "line 1, column 6: U+03BB \u03BB has no place in code page 437, nor a fair "
                            "stand-in there: leave it out or write it in other characters",
                            "line 2, column 7: U+1F600 \U0001F600 has no place in code page 437, nor a "
                            "fair stand-in there: leave it out or write it in other characters",
                            "line 2, column 9: the text is not valid UTF-8 here",
                            "line 3, column 1: U+4E2D \u4E2D has no place in code page 437, nor a fair "
                            "stand-in there: leave it out or write it in other characters",
                        }));
    }
    // The end marker takes five bytes: 6,995 + 5 is exactly 7,000. One more x gives 7,001, and the
    // error points just past the last x, at column 6,997.
    EXPECT_NO_THROW(convertScript(std::string(6995, 'x')));
    EXPECT_EQ(errorOf([] { convertScript(std::string(6996, 'x')); }),
              "line 1, column 6997: the script runs past the 7,000 bytes an image holds (7001 with the end marker)");
}

struct LintCase {
    const char* script;
    // Columns start at 1. The findings may be listed in any order, except that those sharing a
    // column must stand in the order the linter gives them.
    std::vector<std::pair<size_t, std::string>> findings;  // column, message
};

TEST(ScriptLint, FindsWhatThePlayerWouldReadOtherwise) {
    // Limits follow the commands already read: clip left 150 is refused because an earlier command
    // set clip right to 100. A value above 255 can give two findings at one place: 300 acts as 300
    // - 256 = 44, yet is also reported as outside 0 to 63. A count may reach the end exactly, so 0
    // + 256 passes while 200 + 57 = 257 does not.
    const std::vector<LintCase> cases = {
        {"[Tf 1][Cc 3,16,31,1,5][Tg 2,1,2,3,4,5,6,7,8][M:0][Sw 5,]ok", {}},
        {"[Tz 1]", {{1, "unknown command Tz: group T has f d s c i g w l r t b m v; the rest is drawn as text"}}},
        {"a[x", {{2, "'[' then 'x' is no command: the '[' is dropped; write [[ for a bracket"}}},
        {"[ENX", {{1, "'[E' that does not make the end marker [END]: the reader drops it and draws what follows"}}},
        {"[Cs 1,2,34]", {{1, "Cs takes 2 parameters, has 3"}}},
        {"[Cs 1]", {{1, "Cs takes 2 parameters, has 1"}}},
        {"[Tg 2,1,2,3]", {{1, "Tg takes 9 parameters for pattern 2, has 4"}}},
        {"[Tf1]", {{4, "no separator after Tf: the '1' is read as the separator, not as part of a parameter"},
                   {1, "Tf takes 1 parameter, has 0"}}},
        {"[Sw 12345]", {{5, "parameter of Sw longer than four bytes: '12345'"}}},
        {"[Sw  5]", {{5, "parameter of Sw reads as 0: it does not start with a digit"}}},
        {"[Sw 7a]", {{5, "parameter '7a' of Sw reads as 7"}}},
        {"[Sw 5 ]", {}},
        {"[Sb 256]", {{5, "value 256 of Sb acts as 0: only its low 8 bits are used"}}},
        {"[Cs 16,2]", {{5, "Cs slot 16 is outside 0 to 15"}}},
        {"[Pc 1,64,0,0]", {{7, "colour level 64 is outside 0 to 63: the DAC's levels are 6-bit; an 8-bit 64 is 16"}}},
        {"[Pr 0,256][Pr 200,57][Pr 5,0]",
         {{11, "Pr 200,57 needs a count of at least 1 and start + count at most 256"},
          {22, "Pr 5,0 needs a count of at least 1 and start + count at most 256"}}},
        {"[Tf 8][Ts 4][Ti 9,1][Tb 167]",
         {{5, "font slot 8 is outside 0 to 7"}, {11, "Ts 4 is outside 0 to 3"}, {17, "Ti pattern 9 is outside 0 to 8"},
          {25, "bottom limit 167 is outside 0 to 166"}}},
        {"[Tr 100][Tl 150][Tr 321]", {{13, "clip left 150 is not below clip right 100"},
                                      {21, "clip right 321 is outside 0 to 320"}}},
        // The offset limit follows the font and height in force.
        {"[Tv 24][Tf 1][Tv 19][Tf 2][Td 1][Tv 1]",
         {{18, "glyph offset 19 is outside 0 to 18"}, {37, "glyph offset 1 is outside 0 to 0"}}},
        {"[M 1]", {{1, "M 1 turns the music on, but the song has no notes"}}},
        {"[M 256]", {{4, "value 256 of M acts as 0: only its low 8 bits are used"}}},
        {"[Sw 5", {{1, "Sw is never closed by a ']'"}}},
        {"[Ti 1 16]x", {{1, "Ti takes 2 parameters, has 1: parameters are separated by commas, as in [Ti 1,16]"}}},
        {"[Pc 3,1 2,3]x", {{1, "Pc takes 4 parameters, has 3: parameters are separated by commas, as in [Pc ...]"}}},
        {"[Pc 1,300,0,0]",
         {{7, "value 300 of Pc acts as 44: only its low 8 bits are used"}, {7, "colour level 300 is outside 0 to 63"}}},
        {"[Cs 1,,2]", {{7, "an empty parameter of Cs: the reader takes the byte after it as its first"}}},
        {"x[END]more", {{7, "text after the end marker is never shown"}}},
    };
    for (const LintCase& c : cases) {
        // Conversion appends the end marker where the case has none, so no case gets the finding
        // about a missing marker.
        const ConvertedScript script = convertScript(c.script);
        std::vector<std::pair<size_t, std::string>> found;
        // The default context has no song notes and wants nine parameters for pattern 2, which the
        // cases for M 1 and Tg rely on.
        for (const ScriptFinding& f : lintScript(script.bytes, LintContext{})) {
            // The offset counts bytes of the converted script, so it goes through the positions.
            // The column is enough because each case is a single line.
            found.emplace_back(script.positions.at(f.offset).column, f.message);
        }
        auto expected = c.findings;
        // Only the expected list is sorted, so the linter itself must report from left to right.
        // The sort has to be stable to keep the order of two findings at one column.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        EXPECT_EQ(found, expected) << c.script;
    }
}

// A tab inside a line converts to byte 9, which the screen draws as a
// circle: one note at the first, with the count; tabs at a line's end are
// dropped with its trailing blanks.
TEST(ScriptText, ATabGetsANote) {
    const ConvertedScript script = convertScript("one\ttwo\n  three\tfour\t\n");
    ASSERT_EQ(script.notes.size(), 1u);
    EXPECT_EQ(script.place(script.notes[0].offset), "line 1, column 4");
    EXPECT_EQ(script.notes[0].message,
              "a tab is drawn as the character \u25CB (byte 9 of code page 437), not as space (2 tabs in all); "
              "use spaces");
    EXPECT_TRUE(convertScript("no tabs\t\n").notes.empty());
}

TEST(ScriptLint, ReadsTheLimitsOfTheImage) {
    IntroImage image = makeDefaultImage();
    // Pattern 2 now takes three colours, so Tg wants four parameters: the pattern and its colours.
    // With the song's note count set as well, the text below is clean, though the default context
    // would object to both commands.
    layout::kPatternColourCounts.set(image, 2, 3);
    layout::kSongNoteCount.set(image, 4);
    const LintContext context = LintContext::of(image);
    const std::string ok = "[Tg 2,1,2,3][M 1][END]";
    EXPECT_EQ(lintScript(std::vector<uint8_t>(ok.begin(), ok.end()), context), std::vector<ScriptFinding>{});

    // The script area of an image: zeros after the marker are no finding, a
    // script with no marker in its 7,000 bytes is.
    std::vector<uint8_t> area(layout::kScriptTextSize, 0);
    // The marker is followed by zeros up to the full size, as in an image's script area.
    std::copy(ok.begin(), ok.end(), area.begin());
    EXPECT_TRUE(lintScript(area, context).empty());
    std::fill(area.begin(), area.end(), 'x');
    // With the marker overwritten, the finding sits on the last byte of the area, offset 6,999.
    EXPECT_EQ(lintScript(area, context),
              (std::vector<ScriptFinding>{{6999, "the script has no end marker [END] within its 7000 bytes"}}));
}

}  // namespace
}  // namespace intro::authoring
