/*
 * Makes PNG, BMP, GIF and JPEG files in memory, or reads fixtures, and checks the 320 x 200 block
 * that importPicture builds from them. Indexed files of that size must keep palette order and
 * indices; others are fitted to the screen and, when they have too many colours, reduced around
 * reserved and excluded entries. The helpers at the top write each format from a palette and
 * indices, while picturePalette and picturePixels read the result back. Later tests cover the
 * quantiser's memory and the files and options that are refused.
 */
#include "authoring/picture/import.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stb_image.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "authoring/common/input_error.h"
#include "authoring/picture/fit.h"
#include "authoring/picture/quantise.h"
#include "support/input_error_of.h"
#include "support/picture_headers.h"
#include "support/test_pictures.h"

namespace intro::authoring {
namespace {

using test_pictures::jpeg;
using test_pictures::jpegHeader;
using test_pictures::pngHeader;

constexpr size_t kW = kPictureWidth;
constexpr size_t kH = kPictureHeight;
constexpr size_t kPixels = kW * kH;

// ---- Files made by the tests -------------------------------------------

std::vector<uint8_t> indexedPng(const std::vector<Rgb8>& palette,
                                const std::vector<uint8_t>& indices, size_t w = kW, size_t h = kH) {
    // libpng's simplified writer is called twice: with no buffer it only reports the size needed,
    // then it writes into a buffer of that size. The colour map is read straight from the Rgb8
    // array, so that type must stay three bytes in the order r, g, b.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(palette.size());
    png_alloc_size_t size = 0;
    EXPECT_TRUE(
        png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), 0, palette.data()));
    // The second call sets size to the bytes it wrote, and the vector is then trimmed to it.
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(
        png_image_write_to_memory(&image, out.data(), &size, 0, indices.data(), 0, palette.data()));
    out.resize(size);
    return out;
}

// `channels` 3 (RGB) or 4 (RGBA).
std::vector<uint8_t> colourPng(const std::vector<uint8_t>& pixels, unsigned channels, size_t w = kW,
                               size_t h = kH) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    // A channel count other than 4 is written as RGB, so pixels must then hold three bytes each.
    // The null pointer in the calls below stands for the colour map, which these formats lack.
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

// Low byte first, as BMP and GIF store their numbers; bits above the sixteenth are dropped.
void put16(std::vector<uint8_t>& f, uint32_t v) {
    f.push_back(static_cast<uint8_t>(v));
    f.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, so 0x00010000 is written as 00 00 01 00.
void put32(std::vector<uint8_t>& f, uint32_t v) {
    put16(f, v & 0xFFFF);
    put16(f, v >> 16);
}

enum class BmpKind { Bottom8, TopDown8, Bottom4, Rle8, Rle4 };

// A BMP of the given kind; 4-bit kinds use indices modulo 16.
std::vector<uint8_t> bmp(BmpKind kind, const std::vector<Rgb8>& palette,
                         const std::vector<uint8_t>& indices, int32_t w = kW, int32_t h = kH) {
    // Builds the pixel data first, because the header has to state its size, then writes the
    // header, palette and pixels in file order. indices must hold w values for each row, from the
    // top row down, whatever order the file stores them in.
    const bool four = kind == BmpKind::Bottom4 || kind == BmpKind::Rle4;
    std::vector<uint8_t> pixels;
    const size_t rows = static_cast<size_t>(std::abs(h));
    for (size_t r = 0; r < rows; ++r) {
        // r counts rows in file order and y in the picture. Except for TopDown8 the bottom row is
        // stored first: with 200 rows, file row 0 is picture row 199.
        const size_t y = kind == BmpKind::TopDown8 ? r : rows - 1 - r;
        const uint8_t* row = indices.data() + y * static_cast<size_t>(w);
        if (kind == BmpKind::Rle8 || kind == BmpKind::Rle4) {
            // Runs of up to 254 equal pixels, then the end-of-line code.
            for (size_t x = 0; x < static_cast<size_t>(w);) {
                size_t n = 1;
                while (x + n < static_cast<size_t>(w) && n < 254 && row[x + n] == row[x]) ++n;
                pixels.push_back(static_cast<uint8_t>(n));
                // An RLE4 run takes its pixels in turn from the high and low half of the byte, so
                // a run of one index needs it in both: index 5 times 17 is 0x55.
                pixels.push_back(four ? static_cast<uint8_t>((row[x] & 15) * 17) : row[x]);
                x += n;
            }
            pixels.push_back(0);
            // After the zero, 0 ends a line and 1 ends the bitmap, so the last stored row gets the
            // 1.
            pixels.push_back(r + 1 == rows ? 1 : 0);
        } else {
            const size_t start = pixels.size();
            // Two 4-bit pixels share a byte, the left one in the high half: indices 3 and 10 make
            // 0x3A. Each row is then filled with zeros to a multiple of 4 bytes, as BMP requires.
            for (size_t x = 0; x < static_cast<size_t>(w); ++x) {
                if (!four)
                    pixels.push_back(row[x]);
                else if (x % 2 == 0)
                    pixels.push_back(static_cast<uint8_t>((row[x] & 15) << 4));
                else
                    pixels.back() |= row[x] & 15;
            }
            while ((pixels.size() - start) % 4) pixels.push_back(0);
        }
    }
    // A palette entry takes four bytes in the file: blue, green, red and a zero.
    const uint32_t paletteBytes = static_cast<uint32_t>(4 * palette.size());
    std::vector<uint8_t> f = {'B', 'M'};
    put32(f, 54 + paletteBytes + static_cast<uint32_t>(pixels.size()));
    put32(f, 0);
    // Where the pixels start: 14 bytes of file header, 40 of picture header and the palette. With
    // 256 entries that is 54 + 1024 = 1078.
    put32(f, 54 + paletteBytes);
    put32(f, 40);
    put32(f, static_cast<uint32_t>(w));
    // A negative height is how BMP marks a picture stored from the top row down.
    put32(f, static_cast<uint32_t>(kind == BmpKind::TopDown8 ? -h : h));
    put16(f, 1);
    put16(f, four ? 4 : 8);
    // The compression codes are 0 for none, 1 for RLE8 and 2 for RLE4.
    put32(f, kind == BmpKind::Rle8 ? 1 : kind == BmpKind::Rle4 ? 2 : 0);
    put32(f, static_cast<uint32_t>(pixels.size()));
    put32(f, 2835);
    put32(f, 2835);
    put32(f, static_cast<uint32_t>(palette.size()));
    put32(f, 0);
    for (const Rgb8& c : palette) f.insert(f.end(), {c.b, c.g, c.r, 0});
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

// A GIF whose LZW stream holds only single-pixel codes, with a clear code
// before the table would outgrow 9-bit codes: no compression, but every
// index and the colour table exactly as given.
std::vector<uint8_t> literalGif(const std::vector<Rgb8>& palette256,
                                const std::vector<uint8_t>& indices, size_t w = kW, size_t h = kH) {
    // Writes the screen header, a global colour table, one image and the end byte. The flag byte
    // 0xF7 promises 256 table entries, so palette256 must hold exactly that many.
    std::vector<uint8_t> f = {'G', 'I', 'F', '8', '9', 'a'};
    put16(f, static_cast<uint32_t>(w));
    put16(f, static_cast<uint32_t>(h));
    f.insert(f.end(), {0xF7, 0, 0});
    for (const Rgb8& c : palette256) f.insert(f.end(), {c.r, c.g, c.b});
    f.push_back(0x2C);
    put16(f, 0);
    put16(f, 0);
    put16(f, static_cast<uint32_t>(w));
    put16(f, static_cast<uint32_t>(h));
    f.push_back(0);
    // With 8-bit pixels the codes start at 9 bits; 256 clears the table and 257 ends the data.
    f.push_back(8);
    std::vector<uint8_t> data;
    uint32_t bits = 0;
    unsigned count = 0;
    // Packs codes from the low bit up. At most 7 bits are left over from the call before, so the
    // buffer never holds more than 16.
    auto emit = [&](unsigned code) {
        bits |= code << count;
        count += 9;
        while (count >= 8) {
            data.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    emit(256);
    for (size_t i = 0; i < indices.size(); ++i) {
        // At most 250 pixels follow a clear code. A decoder adds one entry for each pixel after
        // the first, so its table reaches at most 258 + 249 = 507 entries. That is below 512,
        // where codes would grow to 10 bits and this writer's fixed width would no longer match.
        if (i % 250 == 249) emit(256);
        emit(indices[i]);
    }
    emit(257);
    // Writes out the last bits that do not fill a byte; without them the end code could be lost.
    if (count) data.push_back(static_cast<uint8_t>(bits));
    // GIF data is stored in blocks of up to 255 bytes, each after its length. The zero written
    // below the loop is the empty block that ends them.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        f.push_back(static_cast<uint8_t>(n));
        f.insert(f.end(), data.begin() + static_cast<long>(at),
                 data.begin() + static_cast<long>(at + n));
    }
    f.push_back(0);
    f.push_back(0x3B);
    return f;
}

std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A palette where every entry differs, and two entries that repeat the
// colour of another (a file's order must survive them).
std::vector<Rgb8> distinctPalette(size_t n = 256) {
    std::vector<Rgb8> p;
    for (size_t i = 0; i < n; ++i)
        p.push_back(
            {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
    // Entry 9 gets the colour of entry 3. An importer that merged equal colours would turn index 9
    // into 3 and fail the comparison of pixels.
    if (n > 9) p[9] = p[3];
    return p;
}

// Each index repeats over three columns, which gives the RLE writers runs to pack, and each row
// starts 5 further on: x 10, y 2 is 3 + 10 = 13. With modulo 16 the indices fit the 4-bit files.
std::vector<uint8_t> patternIndices(unsigned modulo = 256) {
    std::vector<uint8_t> idx(kPixels);
    for (size_t y = 0; y < kH; ++y)
        for (size_t x = 0; x < kW; ++x)
            idx[y * kW + x] = static_cast<uint8_t>((x / 3 + y * 5) % modulo);
    return idx;
}

// Checks header, palette and pixels of an import that kept its indices. A failed ASSERT leaves
// this helper only, so the caller's loop goes on to its next case.
void expectBlock(const ImportedPicture& got, const std::vector<Rgb8>& palette,
                 const std::vector<uint8_t>& indices) {
    ASSERT_TRUE(got.indexed);
    for (size_t i = 0; i < kPictureHeaderSize; ++i)
        EXPECT_EQ(got.block[i], 0) << "header byte " << i;
    const auto pal = picturePalette(got.block);
    for (size_t i = 0; i < 256; ++i) {
        // Entries past the file's own palette must be black: a 16-colour file leaves 16 to 255 at
        // zero.
        const Rgb8 want = i < palette.size() ? palette[i] : Rgb8{};
        ASSERT_EQ(pal[3 * i], want.r >> 2) << "entry " << i;
        ASSERT_EQ(pal[3 * i + 1], want.g >> 2) << "entry " << i;
        ASSERT_EQ(pal[3 * i + 2], want.b >> 2) << "entry " << i;
    }
    const auto px = picturePixels(got.block);
    ASSERT_TRUE(std::equal(px.begin(), px.end(), indices.begin())) << "pixels differ";
}

// ---- Indexed pictures keep their palette ------------------------------

TEST(PictureImport, IndexedFilesKeepPaletteOrderAndIndices) {
    const auto palette = distinctPalette();
    const auto indices = patternIndices();
    const auto palette16 = distinctPalette(16);
    const auto indices16 = patternIndices(16);
    // The cases refer to the palettes and indices above rather than copying them, so those must
    // outlive the table.
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const std::vector<Rgb8>& palette;
        const std::vector<uint8_t>& indices;
    };
    const Case cases[] = {
        {"PNG, 8 bits", indexedPng(palette, indices), palette, indices},
        {"PNG, 4 bits, 16 entries", indexedPng(palette16, indices16), palette16, indices16},
        {"BMP, 8 bits, bottom row first", bmp(BmpKind::Bottom8, palette, indices), palette,
         indices},
        {"BMP, 8 bits, top row first", bmp(BmpKind::TopDown8, palette, indices), palette, indices},
        {"BMP, 4 bits", bmp(BmpKind::Bottom4, palette16, indices16), palette16, indices16},
        {"BMP, RLE8", bmp(BmpKind::Rle8, palette, indices), palette, indices},
        {"BMP, RLE4", bmp(BmpKind::Rle4, palette16, indices16), palette16, indices16},
        {"GIF", literalGif(palette, indices), palette, indices},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectBlock(importPicture(c.file), c.palette, c.indices);
    }
}

// GIFs made by an ordinary encoder, progressive and interlaced: every pixel
// shows the colour stb_image's own decoder gives it.
TEST(PictureImport, GifFromAnEncoderMatchesAnIndependentDecoder) {
    for (const char* name : {"bands.gif", "bands_interlaced.gif"}) {
        SCOPED_TRACE(name);
        const auto file = readFile(std::filesystem::path(INTRO_SOURCE_DIR) /
                                   "tests/authoring/picture/fixtures" / name);
        ASSERT_FALSE(file.empty());
        const ImportedPicture got = importPicture(file);
        EXPECT_TRUE(got.indexed);
        EXPECT_TRUE(got.warnings.empty());
        int w = 0, h = 0, n = 0;
        stbi_uc* rgb =
            stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 3);
        ASSERT_NE(rgb, nullptr);
        ASSERT_EQ(w * h, static_cast<int>(kPixels));
        const auto pal = picturePalette(got.block);
        const auto px = picturePixels(got.block);
        size_t wrong = 0;
        std::set<uint8_t> used;
        for (size_t p = 0; p < kPixels; ++p) {
            used.insert(px[p]);
            // Colours are compared, not indices, because stb_image returns only RGB. Its 8-bit
            // levels are cut to 6 bits first, the form the block holds; the shift is done before
            // the comparison.
            for (size_t c = 0; c < 3; ++c) wrong += pal[3 * px[p] + c] != rgb[3 * p + c] >> 2;
        }
        stbi_image_free(rgb);
        EXPECT_EQ(wrong, 0u);
        // Guards against a fixture or decoder that gives a nearly blank picture, on which the
        // comparison would prove little.
        EXPECT_GT(used.size(), 3u);
    }
}

// ---- True colour ------------------------------------------------------

std::vector<uint8_t> gradientRgb() {
    // Red runs across, green down and blue along the diagonal. That gives far more than 256
    // colours, so a picture made of it must be quantised.
    std::vector<uint8_t> rgb(3 * kPixels);
    for (size_t y = 0; y < kH; ++y)
        for (size_t x = 0; x < kW; ++x) {
            uint8_t* p = &rgb[3 * (y * kW + x)];
            p[0] = static_cast<uint8_t>(x * 255 / (kW - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (kH - 1));
            p[2] = static_cast<uint8_t>((x + y) % 256);
        }
    return rgb;
}

// Widens the stored 6-bit levels to 8 bits by repeating the top two bits at the bottom, so 63
// becomes 255 and 50 becomes 200 | 3 = 203. Comparing with source colours needs this scale.
Rgb8 shown(const PictureBlock& b, uint8_t index) {
    const auto pal = picturePalette(b);
    auto eight = [](uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); };
    return {eight(pal[3 * index]), eight(pal[3 * index + 1]), eight(pal[3 * index + 2])};
}

TEST(PictureImport, FewColoursAreKeptExactlyInOrderOfAppearance) {
    // Three colours and a half-transparent white that shows over black.
    std::vector<uint8_t> rgba(4 * kPixels);
    const uint8_t colours[4][4] = {
        {200, 100, 40, 255}, {0, 0, 252, 255}, {12, 200, 88, 255}, {255, 255, 255, 128}};
    for (size_t p = 0; p < kPixels; ++p) {
        // After the top row the colour is the row number modulo 3: row 1 shows colour 1, row 2
        // colour 2 and row 3 colour 0. The order of appearance is thus 2, 1, 0, with the
        // half-transparent white last, in the final pixel alone.
        const size_t which = p < kW ? 2 : (p / kW) % 3;  // the top row first shows colour 2
        const size_t c = p == kPixels - 1 ? 3 : which;
        std::copy_n(colours[c], 4, &rgba[4 * p]);
    }
    const ImportedPicture got = importPicture(colourPng(rgba, 4));
    EXPECT_FALSE(got.indexed);
    const auto px = picturePixels(got.block);
    EXPECT_EQ(px[0], 0);       // colour 2 came first
    EXPECT_EQ(px[kW], 1);      // then colour 1 (row 1)
    EXPECT_EQ(px[2 * kW], 0);  // row 2 shows colour 2 again
    EXPECT_EQ(px[3 * kW], 2);  // then colour 0 (row 3)
    EXPECT_EQ(px[kPixels - 1], 3);
    const auto pal = picturePalette(got.block);
    // White at alpha 128 over black comes to 128, which is stored as 32. The other three colours
    // are stored in the order they appeared, each level divided by 4.
    const std::vector<uint8_t> want = {12 >> 2,  200 >> 2, 88 >> 2, 0,        0,        252 >> 2,
                                       200 >> 2, 100 >> 2, 40 >> 2, 128 >> 2, 128 >> 2, 128 >> 2};
    EXPECT_EQ(std::vector<uint8_t>(pal.begin(), pal.begin() + 12), want);
    EXPECT_TRUE(std::all_of(pal.begin() + 12, pal.end(), [](uint8_t v) { return v == 0; }));
}

TEST(PictureImport, ManyColoursAreQuantisedCloselyWithAndWithoutDithering) {
    const auto rgb = gradientRgb();
    // 0 turns dithering off and 1 sets it to full; the same limits hold for both.
    for (float dithering : {0.0f, 1.0f}) {
        SCOPED_TRACE(dithering);
        PictureOptions options;
        options.dithering = dithering;
        const ImportedPicture got = importPicture(colourPng(rgb, 3), options);
        EXPECT_FALSE(got.indexed);
        const auto pal = picturePalette(got.block);
        EXPECT_TRUE(std::all_of(pal.begin(), pal.end(), [](uint8_t v) { return v <= 63; }));
        const auto px = picturePixels(got.block);
        double error = 0;
        std::set<uint8_t> used(px.begin(), px.end());
        // Adds up how far each shown colour is from its source over the three channels. The sum is
        // divided by 3 * 64,000 below, so the limit is a mean for one channel of one pixel.
        for (size_t p = 0; p < kPixels; ++p) {
            const Rgb8 s = shown(got.block, px[p]);
            error += std::abs(s.r - rgb[3 * p]) + std::abs(s.g - rgb[3 * p + 1]) +
                     std::abs(s.b - rgb[3 * p + 2]);
        }
        EXPECT_GT(used.size(), 200u);
        EXPECT_LT(error / (3.0 * kPixels), 12.0);  // mean error per level on the 0-255 scale
    }
}

// The cycling range 245 to 252 holds the author's eight colours; the pixels
// painted in them use those entries and no other pixel does, with a picture
// that needs quantising and one that does not.
TEST(PictureImport, ReservedEntriesHoldTheirColoursAndOnlyTheirPixels) {
    std::vector<Rgb8> cycle;
    for (uint8_t i = 0; i < 8; ++i)
        cycle.push_back({static_cast<uint8_t>(32 * i + 3), 0, static_cast<uint8_t>(250 - 20 * i)});
    // Takes the picture by value and returns the changed copy. Rows 150 to 189 get stripes four
    // pixels wide, so the eight colours repeat every 32 pixels.
    auto paintCycle = [&](std::vector<uint8_t> rgb) {
        for (size_t y = 150; y < 190; ++y)
            for (size_t x = 0; x < kW; ++x) {
                const Rgb8 c = cycle[(x / 4) % 8];
                rgb[3 * (y * kW + x)] = c.r;
                rgb[3 * (y * kW + x) + 1] = c.g;
                rgb[3 * (y * kW + x) + 2] = c.b;
            }
        return rgb;
    };
    std::vector<uint8_t> flat(3 * kPixels);
    // Seven dark reds, 0 to 180 in steps of 30. With the eight cycling colours they fit the
    // palette easily, so this picture needs no quantising.
    for (size_t p = 0; p < kPixels; ++p) flat[3 * p] = static_cast<uint8_t>(p % 7 * 30);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> pictures = {
        {"quantised", paintCycle(gradientRgb())}, {"few colours", paintCycle(flat)}};
    for (const auto& [name, rgb] : pictures) {
        SCOPED_TRACE(name);
        PictureOptions options;
        // A reserved range is its first entry and its colours: eight colours from 245 fill 245 to
        // 252.
        options.reserved = {{245, cycle}};
        const ImportedPicture got = importPicture(colourPng(rgb, 3), options);
        const auto pal = picturePalette(got.block);
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(pal[3 * (245 + i)], cycle[i].r >> 2);
            EXPECT_EQ(pal[3 * (245 + i) + 2], cycle[i].b >> 2);
        }
        const auto px = picturePixels(got.block);
        for (size_t y = 0; y < kH; ++y)
            for (size_t x = 0; x < kW; ++x) {
                const uint8_t index = px[y * kW + x];
                if (y >= 150 && y < 190) {
                    // The index must be the exact entry, not just one that looks alike: x 13 lies
                    // in stripe 3, so it must be 248.
                    ASSERT_EQ(index, 245 + (x / 4) % 8) << x << "," << y;
                } else {
                    ASSERT_TRUE(index < 245 || index > 252)
                        << x << "," << y << " uses reserved " << int(index);
                }
            }
    }
}

// ---- Any size, fitted to the 4:3 screen ----------------------------------

template <class Paint>
std::vector<uint8_t> painted(size_t w, size_t h, Paint paint) {
    // Lets the tests paint with Rgb8 by turning each colour into the type the shared helper takes.
    return test_pictures::painted(w, h, [&](size_t x, size_t y) {
        const Rgb8 c = paint(x, y);
        return test_pictures::Colour{c.r, c.g, c.b};
    });
}

// Where on the screen a colour shows: its bounding box, as [x0, x1) x [y0, y1).
struct Box {
    // The defaults are an empty box turned inside out, so the first match sets all four sides. A
    // colour that is nowhere on the screen leaves them as they are, and the tests compare with
    // Box{} to say just that.
    size_t x0 = kW, y0 = kH, x1 = 0, y1 = 0;
};
Box boxOf(const ImportedPicture& got, auto&& isIt) {
    Box b;
    const auto px = picturePixels(got.block);
    for (size_t y = 0; y < kH; ++y)
        for (size_t x = 0; x < kW; ++x)
            if (isIt(shown(got.block, px[y * kW + x]))) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                // The far sides lie one past the last match, so x1 - x0 is the width.
                b.x1 = std::max(b.x1, x + 1), b.y1 = std::max(b.y1, y + 1);
            }
    return b;
}

// The limits are loose because scaling and quantising shift colours a little; the painted red is
// 220, 30, 30.
bool red(Rgb8 c) { return c.r > 160 && c.g < 90 && c.b < 90; }
bool black(Rgb8 c) { return c.r < 8 && c.g < 8 && c.b < 8; }

// The screen is 4:3 with pixels 1.2 times as tall as wide: a circle in a
// 4:3 picture of square pixels becomes 240 x 200 screen pixels, which shows
// round.
TEST(PictureFit, ACircleStaysRoundOnTheTallPixels) {
    const auto circle = painted(800, 600, [](size_t x, size_t y) {
        // Distances are taken from pixel centres, hence the 0.5, so the circle is even about the
        // middle of the picture.
        const double dx = double(x) + 0.5 - 400, dy = double(y) + 0.5 - 300;
        return dx * dx + dy * dy < 290.0 * 290.0 ? Rgb8{220, 30, 30} : Rgb8{230, 230, 230};
    });
    const ImportedPicture got = importPicture(colourPng(circle, 3, 800, 600));
    const Box b = boxOf(got, red);
    // The box is wider than it is high in pixels, yet round on the screen: 193.3 rows, each 1.2
    // times as tall as a pixel is wide, come to 232.
    EXPECT_NEAR(double(b.x1 - b.x0), 232.0, 3.0);  // 580 of 800 columns of 320
    EXPECT_NEAR(double(b.y1 - b.y0), 193.3, 3.0);  // 580 of 600 rows of 200
    EXPECT_NEAR(double(b.x0 + b.x1) / 2, 160.0, 1.5);
    ASSERT_EQ(got.warnings.size(), 1u);
    EXPECT_EQ(got.warnings[0], "the picture is 800 x 600, the screen 320 x 200: it fills the 4:3 screen");
}

// A 16:9 picture with red bands at its left and right eighths: "crop"
// leaves them out, "pad" shows them with bars of entry 0 above and below,
// "stretch" shows them over the whole height.
TEST(PictureFit, CropPadAndStretch) {
    const auto wide = painted(1600, 900, [](size_t x, size_t) {
        return x < 200 || x >= 1400 ? Rgb8{220, 30, 30} : Rgb8{40, 160, 220};
    });
    const auto file = colourPng(wide, 3, 1600, 900);
    struct Case {
        PictureFit fit;
        Box red, black;
        const char* how;
    };
    // At 900 rows a 4:3 picture is 1200 wide, so cropping drops 200 columns a side, which are the
    // red bands. Padded, the full width takes 200 * (4/3) / (16/9) = 150 rows, which leaves 25
    // above and 25 below. The black box then spans the whole screen, because bars at top and
    // bottom stretch it over everything between them.
    const Case cases[] = {
        {PictureFit::Crop, Box{}, Box{},
         "its middle 1200 x 900 fills the 4:3 screen (fit = \"crop\"; \"pad\" shows it whole)"},
        {PictureFit::Pad, {0, 25, 320, 175}, {0, 0, 320, 200},
         "it is shown whole in 320 x 150 of the screen's pixels, entry 0 around it (fit = \"pad\")"},
        {PictureFit::Stretch, {0, 0, 320, 200}, Box{},
         "it is stretched over the whole 4:3 screen (fit = \"stretch\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        PictureOptions options;
        options.fit = c.fit;
        // Excluding entry 0 keeps the picture's own pixels off it, so index 0 can only mean a bar.
        options.excluded = {{0, {Rgb8{}}}};  // entry 0 black, as a build holds it
        const ImportedPicture got = importPicture(file, options);
        EXPECT_EQ(got.warnings.at(0), std::string("the picture is 1600 x 900, the screen 320 x 200: ") + c.how);
        const Box r = boxOf(got, red), k = boxOf(got, black);
        EXPECT_EQ(std::tie(r.x0, r.y0, r.x1, r.y1), std::tie(c.red.x0, c.red.y0, c.red.x1, c.red.y1));
        EXPECT_EQ(std::tie(k.x0, k.y0, k.x1, k.y1), std::tie(c.black.x0, c.black.y0, c.black.x1, c.black.y1));
        if (c.fit == PictureFit::Pad) {
            const auto px = picturePixels(got.block);
            EXPECT_EQ(px[0], 0);           // the bars are entry 0 itself
            EXPECT_EQ(px[kPixels - 1], 0);
            // The middle of the screen belongs to the picture, so it must not use the entry of the
            // bars.
            EXPECT_NE(px[100 * kW + 160], 0);
        }
    }
}

// A JPEG whose EXIF orientation says "turn 90 degrees clockwise" shows as
// viewers show it.
TEST(PictureFit, JpegOrientationIsApplied) {
    // Stored 400 x 300: left half red, right half blue.
    const auto stored = painted(400, 300, [](size_t x, size_t) {
        return x < 200 ? Rgb8{220, 30, 30} : Rgb8{30, 30, 220};
    });
    std::vector<uint8_t> plain = jpeg(stored, 400, 300);
    // An APP1 segment with a little-endian TIFF header and one entry,
    // Orientation (0x0112, SHORT) = 6, put right after the start marker.
    const std::vector<uint8_t> exif = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                       1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> turned = plain;
    turned.insert(turned.begin() + 2, exif.begin(), exif.end());
    // Without the segment the answer is 1, the value for a picture shown as it is stored.
    EXPECT_EQ(jpegOrientation(plain), 1u);
    EXPECT_EQ(jpegOrientation(turned), 6u);

    PictureOptions stretch;
    // Stretching fills the screen without crop or bars, so the edges of the red half fall on exact
    // pixels.
    stretch.fit = PictureFit::Stretch;
    const Box asStored = boxOf(importPicture(plain, stretch), red);
    EXPECT_EQ(std::tie(asStored.x0, asStored.y0, asStored.x1, asStored.y1),
              std::make_tuple(size_t{0}, size_t{0}, size_t{160}, size_t{200}));
    // Turned clockwise, the left half is the top half.
    const ImportedPicture got = importPicture(turned, stretch);
    const Box r = boxOf(got, red);
    EXPECT_EQ(std::tie(r.x0, r.y0, r.x1, r.y1), std::make_tuple(size_t{0}, size_t{0}, size_t{320}, size_t{100}));
    // The size in the message is the one after turning, 300 x 400, not the stored 400 x 300.
    EXPECT_NE(got.warnings.at(0).find("the picture is 300 x 400"), std::string::npos) << got.warnings[0];
}

// An indexed picture of another size cannot keep its palette: it is fitted
// and reduced like any other.
TEST(PictureFit, IndexedPicturesOfOtherSizesAreReduced) {
    std::vector<uint8_t> indices(64 * 48);
    // The left half is index 1 and the right half index 2. 64 x 48 is already 4:3, so nothing is
    // cropped and the edge between them should fall near column 160.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i % 64 < 32 ? 1 : 2);
    std::vector<Rgb8> palette(256);
    palette[1] = {220, 30, 30};
    palette[2] = {30, 30, 220};
    for (const auto& file : {indexedPng(palette, indices, 64, 48), bmp(BmpKind::Bottom8, palette, indices, 64, 48),
                             literalGif(palette, indices, 64, 48)}) {
        // The same picture goes through three readers, since each of them could keep a palette and
        // must give it up at this size.
        const ImportedPicture got = importPicture(file);
        EXPECT_FALSE(got.indexed);
        const Box r = boxOf(got, red);
        EXPECT_EQ(r.x0, 0u);
        EXPECT_NEAR(double(r.x1), 160.0, 2.0);
        EXPECT_NE(got.warnings.back().find("its own palette is kept only at 320 x 200"), std::string::npos);
    }
}

// Held entries: no pixel of a reduced picture uses an excluded entry, which
// keeps its colour; entry 0 stays black however dark the picture.
TEST(PictureImport, ExcludedEntriesKeepTheirColourAndNoPixel) {
    const auto photo = painted(640, 480, [](size_t x, size_t y) {
        return Rgb8{static_cast<uint8_t>(x * 255 / 639), static_cast<uint8_t>(y * 255 / 479),
                    static_cast<uint8_t>((x * y) % 256)};
    });
    PictureOptions options;
    // The ranges cover entry 0, entries 16 to 54 (39 of them) and 245 to 252. That leaves 256 - 48
    // = 208 for the picture, of which more than 150 must be used.
    options.excluded = {{0, {Rgb8{}}}, {16, std::vector<Rgb8>(39, Rgb8{200, 160, 40})},
                        {245, std::vector<Rgb8>(8, Rgb8{255, 255, 255})}};
    const ImportedPicture got = importPicture(jpeg(photo, 640, 480), options);
    const auto px = picturePixels(got.block);
    std::set<uint8_t> used(px.begin(), px.end());
    for (const unsigned e : {0u, 16u, 40u, 54u, 245u, 252u}) EXPECT_EQ(used.count(static_cast<uint8_t>(e)), 0u) << e;
    EXPECT_GT(used.size(), 150u);
    EXPECT_EQ(shown(got.block, 0), (Rgb8{0, 0, 0}));
    // Level 200 is stored as 50 and shown as 200 | 3 = 203; the expression works out the same
    // number from the 8-bit level.
    EXPECT_EQ(shown(got.block, 30).r, (200 & ~3) | (200 >> 6));
}

// libimagequant once sized its first table by the square of the colours it
// was given at once: 54,070 colours asked for 3.9 GB (and failed under a
// 3 GB address-space limit). However many colours a picture has, the
// quantiser stays within a few megabytes.
TEST(PictureQuantise, AnyNumberOfColoursStaysWithinASmallMemoryBound) {
    // The second count gives each of the 64,000 pixels a colour of its own, the most a picture of
    // this size can have.
    for (const size_t colours : {size_t{54070}, kPixels}) {
        SCOPED_TRACE(colours);
        std::vector<uint8_t> rgb(3 * kPixels);
        for (size_t p = 0; p < kPixels; ++p) {
            // Pixel 1 gets 263, which is 0x000107: red 7, green 1 and blue 0.
            const size_t c = (p % colours) * 263;  // distinct 24-bit colours, spread
            rgb[3 * p] = static_cast<uint8_t>(c);
            rgb[3 * p + 1] = static_cast<uint8_t>(c >> 8);
            rgb[3 * p + 2] = static_cast<uint8_t>(c >> 16);
        }
        const QuantisedPicture q = quantisePicture(rgb, kPixels, PictureOptions{});
        // A peak of zero would mean nothing was measured, and the upper bounds below would then
        // pass for no reason.
        EXPECT_GT(q.quantiserPeakBytes, 0u);
        EXPECT_LT(q.quantiserPeakBytes, size_t{16} << 20);
        EXPECT_LT(q.quantiserPeakBytes, kQuantiserMemoryLimit);
    }
}

// ---- Inputs it cannot use ----------------------------------------------

TEST(PictureImport, UnusableFilesSayWhy) {
    const auto palette = distinctPalette();
    const auto goodPng = indexedPng(palette, patternIndices());
    const auto goodColourPng = colourPng(gradientRgb(), 3);
    const auto goodBmp = bmp(BmpKind::Bottom8, palette, patternIndices());
    const auto goodGif = literalGif(palette, patternIndices());
    const auto goodJpeg = jpeg(gradientRgb(), kW, kH);
    auto cut = [](const std::vector<uint8_t>& f, size_t keep) {
        return std::vector<uint8_t>(f.begin(), f.begin() + static_cast<long>(keep));
    };
    std::vector<uint8_t> hugeBmp = bmp(BmpKind::Bottom8, palette, patternIndices());
    // The width of a BMP is the four bytes from 18, low byte first. Setting 00 00 01 and leaving
    // the zero at byte 21 gives 65,536.
    hugeBmp[18] = 0x00, hugeBmp[19] = 0x00, hugeBmp[20] = 0x01;  // 65,536 wide
    // The 16000 x 16000 case keeps within the limit for a side and breaks the one for the area. A
    // GIF cut at 500 bytes ends inside its colour table, which runs from byte 13 to 780, while
    // half a GIF ends among its pixels and can name the row.
    const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
        // Sizes past the limits are refused from the header, before a pixel is decoded.
        {pngHeader(20000, 100, 2), "the picture is 20000 x 100; a picture is at most 16,384 pixels a side"},
        {pngHeader(16000, 16000, 3),
         "the picture is 16000 x 16000 (256,000,000 pixels); a picture holds at most 67,108,864"},
        {jpegHeader(65535, 65535), "the picture is 65535 x 65535; a picture is at most 16,384 pixels a side"},
        {{'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 200, 0, 0, 0, 0, 0x3B},
         "the picture is 65535 x 200; a picture is at most 16,384 pixels a side"},
        {hugeBmp, "the picture is 65536 x 200; a picture is at most 16,384 pixels a side"},
        {{'G', 'I', 'F', '8', '9', 'a', 0, 0, 200, 0, 0, 0, 0, 0x3B}, "the picture is 0 x 200: it has no pixels"},
        {cut(goodPng, goodPng.size() / 2), "damaged PNG"},
        {cut(goodColourPng, goodColourPng.size() / 2), "damaged picture"},
        {cut(goodJpeg, goodJpeg.size() / 3), "damaged JPEG"},
        {cut(goodPng, 20), "damaged PNG"},
        {cut(goodBmp, goodBmp.size() - 1), "the file ends inside the BMP pixels"},
        {cut(goodBmp, 30), "the file ends inside the BMP header"},
        {cut(goodGif, goodGif.size() / 2), "damaged GIF pixels in row 98 (the file ends early (truncated))"},
        {cut(goodGif, 500), "damaged GIF header (the file ends early (truncated))"},
        {{'G', 'I', 'F', '8', '9', 'a', 64, 1, 200, 0, 0, 0, 0, 0x3B}, "the GIF holds no image"},
        {{'h', 'e', 'l', 'l', 'o'}, "not a PNG, JPEG, BMP, GIF or ILBM picture"},
        {{}, "not a PNG, JPEG, BMP, GIF or ILBM picture"},
    };
    for (const auto& [file, reason] : cases) {
        const std::string what = errorOf([&] { importPicture(file); });
        // Only part of each message is compared, because some continue with details of the damage.
        // The check below holds each to a single line.
        EXPECT_NE(what.find(reason), std::string::npos)
            << "got: " << what << "\nwanted: " << reason;
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
}

// Damaged files of every reader either import or fail with an InputError;
// none reads outside its input (the sanitiser build holds that).
TEST(PictureImport, RandomDamageIsAnErrorOrAPicture) {
    const auto palette = distinctPalette();
    const auto fixture = readFile(std::filesystem::path(INTRO_SOURCE_DIR) /
                                  "tests/authoring/picture/fixtures/bands.gif");
    const std::vector<std::vector<uint8_t>> files = {
        indexedPng(palette, patternIndices()), bmp(BmpKind::Rle8, palette, patternIndices()),
        bmp(BmpKind::Bottom4, distinctPalette(16), patternIndices(16)), fixture};
    // The seed is fixed, so a failure comes back with the same damage on the next run.
    std::mt19937 rng(7);
    for (const auto& good : files) {
        for (int round = 0; round < 60; ++round) {
            auto file = good;
            // One to four bytes are changed; about a third of the files are then also cut short,
            // down to nothing at the least.
            const size_t hits = 1 + rng() % 4;
            for (size_t h = 0; h < hits; ++h) {
                // Damage mostly the headers, where sizes and offsets live.
                const size_t at =
                    rng() % 2 ? rng() % std::min<size_t>(file.size(), 64) : rng() % file.size();
                file[at] = static_cast<uint8_t>(rng());
            }
            if (rng() % 3 == 0) file.resize(rng() % file.size());
            // Only InputError is caught. An exception of another type leaves the loop and fails
            // the test.
            try {
                importPicture(file);
            } catch (const InputError&) {
            }
        }
    }
}

TEST(PictureImport, ReservedRangesThatCannotHoldAreRefused) {
    const auto file = colourPng(gradientRgb(), 3);
    const std::vector<Rgb8> two = {{1, 2, 3}, {4, 5, 6}};
    // Two colours from 255 would need entry 256, and ranges from 10 and 11 both claim entry 11.
    // The third case holds 255 entries and leaves one, too few for a picture of many colours.
    const std::vector<std::pair<std::vector<ReservedRange>, std::string>> cases = {
        {{{255, two}}, "reserved entries 255 to 256 pass entry 255"},
        {{{10, two}, {11, two}}, "palette entry 11 is reserved twice"},
        {{{0, std::vector<Rgb8>(255, Rgb8{9, 9, 9})}}, "leave 1 palette entries"},
    };
    for (const auto& [ranges, reason] : cases) {
        PictureOptions options;
        options.reserved = ranges;
        const std::string what = errorOf([&] { importPicture(file, options); });
        EXPECT_NE(what.find(reason), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace intro::authoring
