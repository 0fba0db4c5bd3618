/*
 * Checks that quotedString puts text in double quotes, escapes quotes and backslashes, and writes
 * the bytes its caller's predicate picks as four-digit hex escapes in the chosen letter case.
 */
#include "host/text/quoted_string.h"

#include <gtest/gtest.h>

namespace {

// Taking the byte unsigned keeps UTF-8 bytes from 0x80 up out of the first comparison, so accented
// letters pass unescaped.
bool controls(unsigned char u) { return u < 0x20 || u == 0x7F; }

TEST(QuotedStringTest, EscapesQuotesBackslashesAndTheBytesTheFormatPicks) {
    struct Case {
        std::string text;
        host::HexDigits digits;
        std::string quoted;
    };
    // The length 7 keeps the NUL inside the text; a plain literal would end at "nul".
    const Case cases[] = {
        {"", host::HexDigits::upper, "\"\""},
        {"say \"hi\" \\ bye", host::HexDigits::upper, "\"say \\\"hi\\\" \\\\ bye\""},
        {"a\nb\x1f\x7f", host::HexDigits::upper, "\"a\\u000Ab\\u001F\\u007F\""},
        {"a\nb\x1f\x7f", host::HexDigits::lower, "\"a\\u000ab\\u001f\\u007f\""},
        {std::string("nul\0end", 7), host::HexDigits::upper, "\"nul\\u0000end\""},
        {"caf\xc3\xa9 \xe2\x99\xaa", host::HexDigits::upper, "\"caf\xc3\xa9 \xe2\x99\xaa\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::quotedString(c.text, controls, c.digits), c.quoted) << c.quoted;
    // The bytes picked are the caller's: here what closes a <script> element.
    EXPECT_EQ(host::quotedString(
                  "</script>", [](unsigned char u) { return u == '<' || u == '>'; },
                  host::HexDigits::lower),
              "\"\\u003c/script\\u003e\"");
}

}  // namespace
