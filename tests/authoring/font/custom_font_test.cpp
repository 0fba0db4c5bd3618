/*
 * Builds console fonts and glyph sheets in memory and checks the 16 bytes a glyph that readPsfFont
 * and readFontSheet make of them. The psf1 and psf2 helpers write whole font files whose rows come
 * from madeRow, so a test can tell which glyph and row landed in a slot. The sheet helper draws
 * two known marks and passes them through png. Tests of bad input start from the same helpers,
 * spoil one thing and compare the error text.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <string>
#include <vector>

#include "authoring/common/input_error.h"
#include "authoring/font/custom_font.h"
#include "support/gzip_data.h"
#include "support/input_error_of.h"

namespace intro::authoring {
namespace {

// Glyph g of a made font: row r holds g + r, so each glyph and row is known.
uint8_t madeRow(size_t glyph, size_t row) { return static_cast<uint8_t>(glyph * 3 + row + 1); }

// The mode byte holds 1 for 512 glyphs and 2 for a character table, added together. With
// unicodeTable set only the flag is written: the caller must append the table itself. A height of
// 16 and 256 glyphs give 4 + 256 * 16 = 4100 bytes.
std::vector<uint8_t> psf1(uint8_t height, size_t glyphs = 256, bool unicodeTable = false) {
    std::vector<uint8_t> f = {0x36, 0x04, static_cast<uint8_t>((glyphs == 512 ? 1 : 0) | (unicodeTable ? 2 : 0)),
                              height};
    // Glyph 65 starts with 65 * 3 + 0 + 1 = 196; values past 255 wrap, as a row is one byte.
    for (size_t g = 0; g < glyphs; ++g)
        for (size_t r = 0; r < height; ++r) f.push_back(madeRow(g, r));
    return f;
}

void le32(std::vector<uint8_t>& f, uint32_t v) {
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Writes eight little-endian fields, the glyphs, then the table if there is one. headerSize
// changes only the number in the header, which stays 32 bytes long, so a false size can be tested.
std::vector<uint8_t> psf2(uint32_t width, uint32_t height, uint32_t glyphs, const std::vector<std::string>& table,
                          uint32_t headerSize = 32) {
    std::vector<uint8_t> f;
    // Rows are rounded up to whole bytes: 6 pixels take 1 byte, 9 take 2.
    const uint32_t rowBytes = (width + 7) / 8;
    for (const uint32_t v :
         {0x864AB572u, 0u, headerSize, table.empty() ? 0u : 1u, glyphs, height * rowBytes, height, width})
        le32(f, v);
    for (size_t g = 0; g < glyphs; ++g)
        for (size_t r = 0; r < height * rowBytes; ++r) f.push_back(madeRow(g, r));
    // 0xFF ends each glyph's entry. An empty table writes nothing here, and its flag in the header
    // is 0.
    for (const std::string& chars : table) {
        f.insert(f.end(), chars.begin(), chars.end());
        f.push_back(0xFF);
    }
    return f;
}

using test_gzip::gzip;

TEST(CustomFont, Psf1In8x16GoesInAsItStands) {
    const LoadedFont font = readPsfFont(psf1(16, 512));
    for (size_t g : {0u, 65u, 255u})
        for (size_t r = 0; r < 16; ++r) EXPECT_EQ(font.glyphs[g * 16 + r], madeRow(g, r)) << g << " " << r;
    EXPECT_TRUE(font.warnings.empty());
}

TEST(CustomFont, ShorterAndNarrowerGlyphsAreCentredInTheirRows) {
    const LoadedFont font = readPsfFont(psf1(8));
    // 16 - 8 leaves 8 blank rows, 4 above and 4 below, so row 0 of the glyph shows in row 4 of the
    // slot.
    for (size_t r = 0; r < 16; ++r) {
        EXPECT_EQ(font.glyphs[65 * 16 + r], r >= 4 && r < 12 ? madeRow(65, r - 4) : 0) << r;
    }
    // 14 rows leave one blank row at each end. The width of 6 moves nothing sideways: row 1 is the
    // file's byte 2 * 3 + 0 + 1 = 7 as it stands.
    const LoadedFont narrow = readPsfFont(psf2(6, 14, 256, {}));
    EXPECT_EQ(narrow.glyphs[2 * 16 + 0], 0);
    EXPECT_EQ(narrow.glyphs[2 * 16 + 1], madeRow(2, 0));
    EXPECT_EQ(narrow.glyphs[2 * 16 + 15], 0);
}

TEST(CustomFont, AUnicodeTablePlacesGlyphsByTheirCharacters) {
    // Glyph 0 shows "A", glyph 1 the smiling face (01h) and, after a sequence
    // mark, a combination that must not claim a character; glyph 2 the house.
    const LoadedFont font =
        readPsfFont(psf2(8, 16, 3, {"A", "\xE2\x98\xBA\xFE" "B\xCC\x81", "\xE2\x8C\x82"}));
    EXPECT_EQ(font.glyphs['A' * 16], madeRow(0, 0));
    EXPECT_EQ(font.glyphs[0x01 * 16 + 5], madeRow(1, 5));
    EXPECT_EQ(font.glyphs[0x7F * 16 + 15], madeRow(2, 15));
    EXPECT_EQ(font.glyphs['B' * 16], 0);
    ASSERT_EQ(font.warnings.size(), 1u);
    // Three glyphs fill three of the 256 places, which leaves 253; the count of 250 shows that
    // three empty places are not reported.
    EXPECT_EQ(font.warnings[0], "250 characters of code page 437 are not in the font and stay blank");

    // PSF 1 tables are little-endian words, 0xFFFF after each glyph.
    std::vector<uint8_t> f = psf1(16, 256, true);
    for (size_t g = 0; g < 256; ++g) {
        // Only glyphs 0 and 1 name characters of the code page. The others get 0xE000, a
        // private-use code that claims no place.
        const uint16_t u = g == 0 ? 0x263A : g == 1 ? uint16_t{'A'} : 0xE000;
        f.insert(f.end(), {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), 0xFF, 0xFF});
    }
    const LoadedFont one = readPsfFont(f);
    EXPECT_EQ(one.glyphs[0x01 * 16], madeRow(0, 0));
    EXPECT_EQ(one.glyphs['A' * 16], madeRow(1, 0));
}

TEST(CustomFont, BadPsfFilesAreOneLine) {
    std::vector<uint8_t> cut = psf1(16);
    cut.resize(1000);
    std::vector<uint8_t> cutGzip = gzip(psf1(16));
    cutGzip.resize(cutGzip.size() / 2);
    // The byte numbers are offsets in the font: height is byte 3 of PSF 1, while PSF 2 holds its
    // header size at byte 8, height at 24 and width at 28. For a gzipped font they count in the
    // unpacked data, and the message says so.
    const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
        {{'P', 'S', 'F', 0}, "byte 0: not a PSF font (no PSF 1 or PSF 2 magic)"},
        {cut, "byte 1000: the file ends inside its 256 glyphs (4100 bytes needed, 1000 there)"},
        {{0x36, 0x04, 0}, "byte 3: the file ends inside the PSF 1 header (4 bytes needed, 3 there)"},
        {psf2(9, 16, 256, {}), "glyphs 9 pixels wide; a font slot holds 8"},
        {psf1(18), "glyphs 18 rows high; a font slot holds 16"},
        // A header shorter than its own fields would be read as glyphs.
        {psf2(8, 16, 256, {}, 20), "byte 8: a PSF 2 header size of 20 bytes; the header is 32 bytes or more"},
        // Glyphs of no rows, refused alike in both versions.
        {psf1(0), "byte 3: glyphs of 0 rows; a font's glyphs are 1 row high or more"},
        {psf2(8, 0, 256, {}), "byte 24: glyphs of 0 rows; a font's glyphs are 1 row high or more"},
        {psf2(0, 16, 256, {}), "byte 28: glyphs of 0 pixels wide; a font's glyphs are 1 pixel wide or more"},
        {gzip(psf1(0)), "byte 3 of the unpacked font: glyphs of 0 rows; a font's glyphs are 1 row high or more"},
        {cutGzip, "the gzip data ends early (truncated)"},
        // Unpacked once: gzip inside gzip is not a font (nor is data that unpacks to itself).
        {gzip(gzip(psf1(16))),
         "byte 0 of the unpacked font: not a PSF font (no PSF 1 or PSF 2 magic)"},
        {{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF}, "damaged gzip data (invalid block type)"},
        // A few kilobytes that would unpack to 64 MiB.
        {gzip(std::vector<uint8_t>(64 << 20, 0)),
         "the gzip data unpacks to more than 4096 KiB, more than a console font holds"},
    };
    for (const auto& [bytes, message] : cases) EXPECT_EQ(errorOf([&] { readPsfFont(bytes); }), message);
}

// Debian's console fonts come gzipped (.psf.gz): they read as they stand.
TEST(CustomFont, GzippedFontsReadAsThemselves) {
    // The second font has 14 rows, so the centring of short glyphs is compared through gzip too.
    for (const auto& font : {psf1(16, 512), psf2(8, 14, 256, {})}) {
        const LoadedFont plain = readPsfFont(font);
        const LoadedFont packed = readPsfFont(gzip(font));
        EXPECT_EQ(packed.glyphs, plain.glyphs);
    }
}

std::vector<uint8_t> png(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // The context is the vector given as &out below; each piece of output is added to its
            // end.
            auto* o = static_cast<std::vector<uint8_t>*>(context);
            o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

// A sheet with an "L" in the cell of character 0x41 and one pixel in the
// last cell, in the given ink on the given paper.
std::vector<uint8_t> sheet(std::array<uint8_t, 4> ink, std::array<uint8_t, 4> paper) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 128; ++x) {
            // Character 0x41 is 4 * 16 + 1, so its cell is column 1, row 4: x from 8 to 15 and y
            // from 64 to 79. The L is the cell's left column and bottom row.
            const bool inL = x >= 8 && x < 16 && y >= 64 && y < 80 && (x == 8 || y == 79);
            const bool last = x == 127 && y == 255;
            const auto& c = inL || last ? ink : paper;
            rgba.insert(rgba.end(), c.begin(), c.end());
        }
    }
    return png(128, 256, rgba);
}

TEST(CustomFont, SheetsReadLightOnDarkDarkOnLightAndTransparent) {
    for (const auto& file : {sheet({255, 255, 255, 255}, {0, 0, 0, 255}), sheet({0, 0, 0, 255}, {250, 240, 200, 255}),
                             sheet({20, 20, 20, 255}, {0, 0, 0, 0})}) {
        const LoadedFont font = readFontSheet(file);
        // The leftmost pixel is the high bit, so the upright of the L reads 0x80 and its foot
        // 0xFF. The single pixel in the sheet's last corner reads 0x01.
        for (size_t r = 0; r < 15; ++r) EXPECT_EQ(font.glyphs[0x41 * 16 + r], 0x80) << r;
        EXPECT_EQ(font.glyphs[0x41 * 16 + 15], 0xFF);
        EXPECT_EQ(font.glyphs[0xFF * 16 + 15], 0x01);
        EXPECT_EQ(font.glyphs[0x42 * 16 + 3], 0x00);
    }
}

TEST(CustomFont, BadSheetsSayWhy) {
    EXPECT_EQ(errorOf([] { readFontSheet(png(16, 16, std::vector<uint8_t>(16 * 16 * 4, 255))); }),
              "the sheet is 16 x 16 pixels; a sheet of 16 x 16 cells of 8 x 16 is 128 x 256");
    std::vector<uint8_t> cut = sheet({255, 255, 255, 255}, {0, 0, 0, 255});
    cut.resize(cut.size() / 2);
    EXPECT_NE(errorOf([&] { readFontSheet(cut); }).find("not a readable PNG"), std::string::npos);
}

}  // namespace
}  // namespace intro::authoring
