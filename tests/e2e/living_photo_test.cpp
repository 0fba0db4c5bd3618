// A photo that comes alive: a made-up landscape (sky, water, land) whose
// water a rectangle names and whose sky a mask names, built and played
// headless. Screenshots a few refreshes apart differ inside those regions
// (and in the band's rows, where the text scrolls) and nowhere else: the
// rest of the photo stands untouched, as the photo shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "e2e/e2e_support.h"
#include "host/files/image_files.h"
#include "image/layout.h"
#include "support/dac_colour.h"
#include "support/png_read.h"
#include "support/test_pictures.h"

namespace {

using namespace e2e;
using test_colours::dacColour;
using namespace intro::layout;
using test_pictures::Colour;

constexpr int kW = 320, kH = 200;
constexpr int kBandTop = 150, kBandRows = 34;

// 640 x 480, so that it fills the 4:3 screen whole: screen row y shows
// photo rows 2.4 y. Sky above row 160 (screen 0-66), water to 320
// (67-133), land below; each with the fine variation of a photo.
std::vector<uint8_t> landscape() {
    return test_pictures::painted(640, 480, [](size_t x, size_t y) {
        const double u = double(x) / 640, v = double(y) / 480;
        const auto level = [](double t) { return static_cast<uint8_t>(std::clamp(t, 0.0, 1.0) * 255); };
        const double grain = double((x * 7 + y * 13) % 5) * 0.01;
        if (y < 160) return Colour{level(0.35 + 0.3 * v + grain), level(0.55 + 0.3 * v), level(0.95 - 0.1 * u)};
        if (y < 320) {
            const double wave = 0.12 * std::sin(u * 40 + std::sin(v * 30) * 3);
            return Colour{level(0.05 + grain), level(0.30 + wave), level(0.55 + wave + 0.1 * v)};
        }
        return Colour{level(0.30 + 0.2 * u + grain), level(0.40 - 0.2 * v + grain), level(0.10 + grain)};
    });
}

void put(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
void put(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST_F(IntroplayTest, APhotosWaterAndSkyMoveAndNothingElseDoes) {
    const std::vector<uint8_t> photo = landscape();
    put(path("photo.png"), test_pictures::png(photo, 640, 480));
    // The mask: the left half of the sky, at a quarter of the photo's size.
    const auto mask = test_pictures::painted(160, 120, [](size_t x, size_t y) {
        return x < 80 && y < 40 ? Colour{255, 255, 255} : Colour{};
    });
    put(path("sky.png"), test_pictures::png(mask, 160, 120));
    put(path("script.txt"), std::string("[Tc 15]Water moves, the sky shimmers, the land stands still. \n"));
    put(path("manifest.toml"),
                     std::string("script = \"script.txt\"\npicture = \"photo.png\"\n"
                                 "[band]\ny = 150\n"
                                 "[[cycle]]\nslot = 0\ndirection = \"off\"\n"
                                 "[[cycle]]\nslot = 1\nregion = [0, 67, 320, 134]\ncolours = 12\ndelay = 1\n"
                                 "[[cycle]]\nslot = 2\nmask = \"sky.png\"\ncolours = 8\ndelay = 1\n"));
    const Result built = shell("'" INTRO_BINARY_DIR "/introbuild' build manifest.toml -o photo.img");
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_NE(built.err.find("note: cycling slot 1 turns a ramp of 12 entries"), std::string::npos) << built.err;
    EXPECT_NE(built.err.find("note: cycling slot 2 turns a ramp of 8 entries"), std::string::npos) << built.err;

    const Result played =
        run("photo.img --headless --until 9 --screenshot 7:a.png --screenshot 7.1:b.png --screenshot 7.3:c.png");
    ASSERT_EQ(played.status, 0) << played.err;
    const test_png::Picture shots[] = {test_png::readPng(path("a.png").string()),
                                       test_png::readPng(path("b.png").string()),
                                       test_png::readPng(path("c.png").string())};
    for (const auto& s : shots) ASSERT_TRUE(s.ok && s.width == kW && s.height == kH);
    const intro::IntroImage image = host::loadImageFile(path("photo.img"));

    const auto water = [](int x, int y) { return x >= 0 && y >= 67 && y < 134; };
    const auto sky = [](int x, int y) { return x < 160 && y < 67; };  // the mask, fitted
    const auto edge = [](int x, int y) { return y == 66 || y == 67 || x == 159 || x == 160; };
    long waterMoved = 0, waterPixels = 0, skyMoved = 0, skyPixels = 0, error = 0, judged = 0;
    for (int y = 0; y < kH; ++y) {
        const bool band = y >= kBandTop && y < kBandTop + kBandRows;
        for (int x = 0; x < kW; ++x) {
            const size_t p = size_t(y) * kW + x;
            const bool moved = shots[0].pixels[p] != shots[1].pixels[p] || shots[1].pixels[p] != shots[2].pixels[p];
            if (band) continue;
            if (water(x, y) && !edge(x, y)) waterMoved += moved, ++waterPixels;
            if (sky(x, y) && !edge(x, y)) skyMoved += moved, ++skyPixels;
            if (water(x, y) || (sky(x, y) || edge(x, y))) continue;
            // The rest: still, in the colours its entries hold, close to the photo.
            ASSERT_FALSE(moved) << x << "," << y;
            ASSERT_EQ(shots[0].pixels[p], dacColour(image, image.u8(kPicturePixels + p))) << x << "," << y;
            const uint8_t* source = &photo[3 * (size_t(y * 2.4 + 1.2) * 640 + size_t(x * 2 + 1))];
            for (int c = 0; c < 3; ++c) error += std::abs(int(shots[0].pixels[p] >> (16 - 8 * c) & 255) - source[c]);
            judged += 3;
        }
    }
    EXPECT_GT(waterMoved * 2, waterPixels) << waterMoved << " of " << waterPixels;
    EXPECT_GT(skyMoved * 2, skyPixels) << skyMoved << " of " << skyPixels;
    EXPECT_LT(double(error) / double(judged), 12.0);
}

}  // namespace
