/*
 * Writes picture blocks as PNG files and checks them from two sides. importPicture must give back
 * the same block byte for byte, header and palette order included, while the separate reader in
 * test_png must see the colours the screen would show. The blocks come from fixed seeds or a few
 * chosen levels, so each run compares the same data.
 */
#include "authoring/picture/export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "authoring/picture/import.h"
#include "support/png_read.h"

namespace intro::authoring {
namespace {

PictureBlock randomBlock(uint32_t seed) {
    std::mt19937 rng(seed);
    PictureBlock b{};
    // Palette bytes stay below 64 because the DAC has 6 bits a colour; pixels use the full byte.
    // The header stays zero.
    for (size_t i = kPicturePaletteOffset; i < kPicturePixelsOffset; ++i)
        b[i] = static_cast<uint8_t>(rng() % 64);
    for (size_t i = kPicturePixelsOffset; i < b.size(); ++i) b[i] = static_cast<uint8_t>(rng());
    return b;
}

bool hasChunk(const std::vector<uint8_t>& png, const char* type) {
    // A plain search for the four type bytes, without walking the chunks.
    return std::search(png.begin(), png.end(), type, type + 4) != png.end();
}

TEST(PictureExport, PngReadsBackAsTheSameBlock) {
    PictureBlock withHeader = randomBlock(2);
    const uint8_t header[kPictureHeaderSize] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::memcpy(withHeader.data(), header, sizeof header);
    PictureBlock sameColours = randomBlock(3);  // entries that repeat a colour keep their own index
    // Copies entries 0 to 9 (30 bytes) over entries 10 to 19.
    std::memcpy(sameColours.data() + kPicturePaletteOffset + 30,
                sameColours.data() + kPicturePaletteOffset, 30);
    for (const auto& [name, block] :
         {std::pair{"zero header", randomBlock(1)}, std::pair{"header set", withHeader},
          std::pair{"repeated colours", sameColours}}) {
        SCOPED_TRACE(name);
        const auto png = pictureToPng(block);
        // The header chunk is expected only for a header that is set; its first byte tells the two
        // kinds of block apart here.
        EXPECT_EQ(hasChunk(png, "prHd"), block[0] != 0);
        const ImportedPicture back = importPicture(png);
        EXPECT_TRUE(back.indexed);
        EXPECT_TRUE(back.block == block);
    }
}

// What a viewer shows is the DAC's colour: 6-bit v as (v << 2) | (v >> 4).
TEST(PictureExport, ViewersSeeTheDacLevels) {
    PictureBlock b{};
    const uint8_t levels[] = {0, 1, 31, 32, 62, 63};
    // Red climbs through the levels while green falls, so each level is seen in both. Pixel 2 has
    // red 31 and green 32: 31 gives 124 | 1 = 0x7D and 32 gives 128 | 2 = 0x82, hence 0x7D8200.
    for (size_t i = 0; i < 6; ++i) {
        b[kPicturePaletteOffset + 3 * i] = levels[i];
        b[kPicturePaletteOffset + 3 * i + 1] = levels[5 - i];
        b[kPicturePaletteOffset + 3 * i + 2] = 0;
        b[kPicturePixelsOffset + i] = static_cast<uint8_t>(i);
    }
    const auto dir =
        std::filesystem::temp_directory_path() / ("picture_export_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "picture.png";
    {
        const std::vector<uint8_t> png = pictureToPng(b);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    const test_png::Picture seen = test_png::readPng(path.string());
    ASSERT_TRUE(seen.ok);
    EXPECT_EQ(seen.width, 320);
    EXPECT_EQ(seen.height, 200);
    const uint32_t want[] = {0x00FF00, 0x04FB00, 0x7D8200, 0x827D00, 0xFB0400, 0xFF0000};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(seen.pixels[i], want[i]) << i;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace intro::authoring
