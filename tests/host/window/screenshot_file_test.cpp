/*
 * Checks how screenshots are numbered and written, with real files in the temporary directory. One
 * test plants files by hand and asks for the next name; the other saves a frame, then reads the
 * PNG back twice, once for size and pixels and once for the pixel shape, and compares both with
 * what went in. Each test works in an emptied directory of its own.
 */
#include "host/window/screenshot_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/png_read.h"

namespace {

namespace fs = std::filesystem;

fs::path freshDirectory(const char* name) {
    // The process id keeps test processes running at the same time apart; the removal below clears
    // what an earlier process with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The pHYs chunk of a PNG file: pixels per unit across and down.
std::pair<uint32_t, uint32_t> physOf(const fs::path& file) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return {0, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::pair<uint32_t, uint32_t> out{0, 0};
    // libpng reports an error by jumping back here with a nonzero value, which skips the reading,
    // leaves the result at {0, 0} and still reaches the cleanup.
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_read_info(png, info);
        png_uint_32 x = 0, y = 0;
        int unit = -1;
        if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_UNKNOWN) out = {x, y};
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return out;
}

TEST(ScreenshotFileTest, NumberedNamesFollowTheHighestThere) {
    const fs::path dir = freshDirectory("introplay-shots");
    EXPECT_EQ(host::window::nextScreenshotPath(dir), dir / "introplay-0001.png");
    std::ofstream(dir / "introplay-0007.png") << "x";
    std::ofstream(dir / "introplay-12.png") << "x";
    std::ofstream(dir / "introplay-0099.txt") << "x";
    std::ofstream(dir / "introplay-abcd.png") << "x";
    // The highest number wins, not the first gap: 12 counts although it has only two digits, while
    // the .txt file and the name without digits are ignored, so 13 follows.
    EXPECT_EQ(host::window::nextScreenshotPath(dir), dir / "introplay-0013.png");
    std::ofstream(dir / "introplay-999999.png") << "x";
    EXPECT_THROW(host::window::nextScreenshotPath(dir), std::runtime_error);
    fs::remove_all(dir);
}

TEST(ScreenshotFileTest, NativeSizeWithTheFourByThreePixelShape) {
    const fs::path dir = freshDirectory("introplay-shot-aspect");
    struct Case {
        int width, height;
        std::pair<uint32_t, uint32_t> phys;
    };
    // Traced for 320 x 200 with pixels 6:5, the check at the end gives 320 * 5 * 3 = 4800 = 200 *
    // 6 * 4; for 720 x 400 with 27:20 both sides are 43200.
    for (const Case& c : {Case{320, 200, {6, 5}}, Case{720, 400, {27, 20}}}) {
        pc::Frame frame{c.width, c.height, std::vector<uint32_t>(static_cast<size_t>(c.width * c.height))};
        for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
        const fs::path file = host::window::saveScreenshot(dir, frame);
        const auto read = test_png::readPng(file.string());
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_EQ(read.pixels, frame.pixels);
        EXPECT_EQ(physOf(file), c.phys);
        // Shown at that shape, the frame is 4:3.
        EXPECT_EQ(static_cast<uint64_t>(c.width) * c.phys.second * 3, static_cast<uint64_t>(c.height) * c.phys.first * 4);
    }
    fs::remove_all(dir);
}

}  // namespace
