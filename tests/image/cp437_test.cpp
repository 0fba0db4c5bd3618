/*
 * Checks the conversion between code page 437 bytes and Unicode in both directions, for single
 * characters, screen rows and lines of UTF-8 text. Encoding a byte cannot fail, whereas decoding a
 * line can, so utf8LineToCp437 returns the bytes together with an optional error that carries a
 * kind, a column and a message. The result tests true when the line was decoded.
 */
#include "image/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace intro {
namespace {

TEST(Cp437, EveryCodeButZeroSurvivesTheRoundTrip) {
    // Starts at 1 because code 0 is shown as a space, which decodes to 20h and not back to 0.
    for (int code = 1; code < 256; ++code) {
        const auto byte = static_cast<uint8_t>(code);
        const Cp437Line line = utf8LineToCp437(cp437ToUtf8(byte));
        ASSERT_TRUE(line) << "code " << code << ": " << line.error->message();
        EXPECT_EQ(line.bytes, std::vector<uint8_t>{byte}) << "code " << code;
    }
}

TEST(Cp437, ZeroShowsAsSpaceAndOtherCodesAreDistinct) {
    EXPECT_EQ(cp437ToUtf8(0x00), " ");
    // Decoding U+0000 still gives 0, so only the display direction merges code 0 with the space.
    EXPECT_EQ(utf8ToCp437(U'\0'), uint8_t{0x00});
    // No two codes from 01h up share a character, or the round trip above
    // would have failed; make sure none of them shows as a plain space either.
    for (int code = 1; code < 256; ++code) {
        if (code != 0x20) {
            // FFh passes as well: it shows as the no-break space U+00A0, a different character
            // from U+0020.
            EXPECT_NE(cp437ToUnicode(static_cast<uint8_t>(code)), U' ') << code;
        }
    }
}

TEST(Cp437, ScreenCharactersOfEachRange) {
    struct Case {
        uint8_t code;
        const char* utf8;
    };
    // Codes below 20h and 7Fh are expected as the symbols a PC screen draws for them, not as
    // control characters.
    const Case cases[] = {
        {0x01, "\u263A"}, {0x03, "\u2665"}, {0x0D, "\u266A"}, {0x1F, "\u25BC"}, {0x41, "A"},
        {0x7E, "~"},      {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x9B, "\u00A2"}, {0x9D, "\u00A5"},
        {0x9E, "\u20A7"}, {0xAF, "\u00BB"}, {0xB0, "\u2591"}, {0xC9, "\u2554"}, {0xDB, "\u2588"},
        {0xE1, "\u00DF"}, {0xE6, "\u00B5"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
    };
    for (const auto& c : cases) EXPECT_EQ(cp437ToUtf8(c.code), c.utf8) << int{c.code};
}

// Input is more lenient than output. A tab is taken as 09h although that code is displayed as a
// symbol, and beta goes to E1h, which is displayed as U+00DF, so such characters do not come back
// unchanged.
TEST(Cp437, InputAcceptsControlsAndLookAlikes) {
    EXPECT_EQ(utf8ToCp437(U'\t'), uint8_t{0x09});
    EXPECT_EQ(utf8ToCp437(U'\x7F'), uint8_t{0x7F});
    EXPECT_EQ(utf8ToCp437(U'\u03B2'), uint8_t{0xE1});  // beta, drawn as the sharp s
    EXPECT_EQ(utf8ToCp437(U'\u2126'), uint8_t{0xEA});  // ohm sign
    EXPECT_EQ(utf8ToCp437(U'\u20AC'), std::nullopt);   // euro: not in the code page
    EXPECT_EQ(utf8ToCp437(U'\u00C0'), std::nullopt);   // no silent loss of accents
}

TEST(Cp437, RowEncodesEveryByteAsOneCharacter) {
    const std::vector<uint8_t> row = {0x00, 'H', 0x01, 0xCD, 0x20};
    // Each byte gives one character, zero included, which keeps the columns of a screen row in
    // place.
    EXPECT_EQ(cp437RowToUtf8(row), " H\u263A\u2550 ");
    EXPECT_EQ(cp437RowToUtf8({}), "");
}

TEST(Cp437, LineDecodesMixedWidths) {
    const Cp437Line line = utf8LineToCp437("\u2554\u2550 Caf\u00E9 \u263A");
    ASSERT_TRUE(line);
    EXPECT_EQ(line.bytes, (std::vector<uint8_t>{0xC9, 0xCD, ' ', 'C', 'a', 'f', 0x82, ' ', 0x01}));
    EXPECT_TRUE(utf8LineToCp437("").bytes.empty());
}

// Columns start at 1 and count characters, and the bytes decoded before the error stay in the
// result, so here bytesBefore is one less than the column. In the second case the two accented
// letters take four bytes of input, yet the error is in column 3.
TEST(Cp437, LineErrorsNameTheColumn) {
    struct Case {
        std::string text;
        Cp437DecodeError::Kind kind;
        std::size_t column;
        std::size_t bytesBefore;
    };
    using K = Cp437DecodeError::Kind;
    const Case cases[] = {
        {"price: 5\u20AC", K::NotInCodePage, 9, 8},
        {"\u00E9\u00E9\U0001F600", K::NotInCodePage, 3, 2},  // columns count characters
        {"ab\x80", K::MalformedUtf8, 3, 2},                  // stray continuation byte
        {"ab\xC3", K::MalformedUtf8, 3, 2},                  // cut off at the end
        {"a\xC3(b", K::MalformedUtf8, 2, 1},                 // continuation missing
        {"\xC0\xAF", K::MalformedUtf8, 1, 0},                // overlong '/'
        {"\xE0\x80\xAF", K::MalformedUtf8, 1, 0},            // overlong, three bytes
        {"x\xED\xA0\x80", K::MalformedUtf8, 2, 1},           // surrogate
        {"\xF4\x90\x80\x80", K::MalformedUtf8, 1, 0},        // past U+10FFFF
        {"\xFF", K::MalformedUtf8, 1, 0},
    };
    for (const auto& c : cases) {
        const Cp437Line line = utf8LineToCp437(c.text);
        ASSERT_FALSE(line) << c.text;
        EXPECT_EQ(line.error->kind, c.kind) << c.text;
        EXPECT_EQ(line.error->column, c.column) << c.text;
        EXPECT_EQ(line.bytes.size(), c.bytesBefore) << c.text;
    }
}

TEST(Cp437, ErrorMessagesNameColumnAndCharacter) {
    // The code point is printed in hexadecimal with at least four digits; malformed input has no
    // code point to print, so that message gives the column alone.
    EXPECT_EQ(utf8LineToCp437("ab\u20AC").error->message(),
              "column 3: U+20AC has no place in code page 437");
    EXPECT_EQ(utf8LineToCp437("\U0001F600").error->message(),
              "column 1: U+1F600 has no place in code page 437");
    EXPECT_EQ(utf8LineToCp437("a\xFF").error->message(), "column 2: malformed UTF-8");
}

}  // namespace
}  // namespace intro
