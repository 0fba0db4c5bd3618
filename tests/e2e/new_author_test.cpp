// A new author's first intro, as the README and the starter project lead
// them: `introbuild new`, their own photo (a 2560 x 1600 JPEG) named in the
// manifest, `introbuild build`, then the intro played. The photo fills the
// 4:3 screen, the starter text is readable in its own colours, the photo's
// brightest pixels shimmer with the cycling and no other pixel does, the
// opening wipe sweeps black, and the build ends on its budget line.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "e2e/e2e_support.h"
#include "host/files/image_files.h"
#include "image/default_image.h"
#include "image/image_file.h"
#include "image/layout.h"
#include "support/dac_colour.h"
#include "support/png_read.h"
#include "support/test_pictures.h"

namespace {

using namespace e2e;
using test_colours::dacColour;
using namespace intro::layout;

constexpr int kW = 320, kH = 200;
constexpr size_t kPhotoW = 2560, kPhotoH = 1600;

// introbuild on the shell's command line, as an author runs it.
constexpr const char* kIntrobuild = "'" INTRO_BINARY_DIR "/introbuild' ";

uint32_t rgbOf(const std::vector<uint8_t>& rgb, size_t w, size_t x, size_t y) {
    const uint8_t* p = &rgb[3 * (y * w + x)];
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

int distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8)
        d += std::abs(int(a >> shift & 255) - int(b >> shift & 255));
    return d;
}

TEST_F(IntroplayTest, ANewAuthorsPhotoIntroWorksTheFirstTime) {
    ASSERT_EQ(shell(std::string(kIntrobuild) + "new myintro").status, 0);
    const fs::path project = dir_ / "myintro";
    const std::vector<uint8_t> photo = test_pictures::photo(kPhotoW, kPhotoH);
    const std::vector<uint8_t> jpeg = test_pictures::jpeg(photo, kPhotoW, kPhotoH, 92);
    std::ofstream(project / "photo.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));
    // The one edit: the photo in place of the starter picture.
    std::string manifest = slurp(project / "manifest.toml");
    const size_t at = manifest.find("file = \"picture.png\"");
    ASSERT_NE(at, std::string::npos) << manifest;
    manifest.replace(at, 20, "file = \"photo.jpg\"");
    std::ofstream(project / "manifest.toml") << manifest;

    const Result built =
        shell(std::string("cd myintro && ") + kIntrobuild + "build manifest.toml -o ../photo.img");
    ASSERT_EQ(built.status, 0) << built.err;
    const std::vector<std::string> notes = lines(built.err);
    ASSERT_EQ(notes.size(), 2u) << built.err;
    EXPECT_EQ(notes[0],
              "photo.jpg: note: the picture is 2560 x 1600, the screen 320 x 200: its middle 2133 x 1600 "
              "fills the 4:3 screen (fit = \"crop\"; \"pad\" shows it whole)");
    EXPECT_TRUE(notes[1].starts_with("manifest.toml: line 21, column 1: note: cycling slot 0 turns a ramp of 8 "
                                     "entries (245 to 252) over "))
        << notes[1];
    EXPECT_TRUE(notes[1].ends_with(" pixels of photo.jpg; 206 entries are left for the rest of the picture"))
        << notes[1];
    const std::vector<std::string> out = lines(built.out);
    ASSERT_EQ(out.size(), 1u) << built.out;
    EXPECT_TRUE(out[0].starts_with("../photo.img: palette ")) << out[0];
    EXPECT_NE(out[0].find(" reserved, "), std::string::npos) << out[0];
    EXPECT_NE(out[0].find("; script 425 of 7,000 bytes; song 28 of 2,491 notes; fonts: ROM only"),
              std::string::npos)
        << out[0];

    // No photo pixel uses an entry the text or the wipes use: entry 0, the
    // starter script's text colours (14 to 54). Slot 0's range is the ramp
    // of the photo's brightest pixels.
    const intro::IntroImage image = host::loadImageFile(path("photo.img"));
    std::set<unsigned> used;
    const auto ramped = [&](int x, int y) {
        const unsigned e = image.u8(kPicturePixels + size_t(y) * kW + size_t(x));
        return e >= 245 && e <= 252;
    };
    for (size_t p = 0; p < size_t{kW} * kH; ++p) used.insert(image.u8(kPicturePixels + p));
    for (unsigned e = 14; e <= 54; ++e) EXPECT_EQ(used.count(e), 0u) << e;
    int rampEntries = 0;
    for (unsigned e = 245; e <= 252; ++e) rampEntries += int(used.count(e));
    EXPECT_GE(rampEntries, 4);
    EXPECT_EQ(used.count(0), 0u);
    EXPECT_EQ(dacColour(image, 0), 0u);

    // Early in the opening wipe, and twice later while the text scrolls.
    const Result played =
        run("photo.img --headless --until 12 --screenshot 1.3:wipe.png --screenshot 7:a.png "
            "--screenshot 7.5:b.png");
    ASSERT_EQ(played.status, 0) << played.err;
    const test_png::Picture wipe = test_png::readPng(path("wipe.png").string());
    const test_png::Picture a = test_png::readPng(path("a.png").string());
    const test_png::Picture b = test_png::readPng(path("b.png").string());
    ASSERT_TRUE(wipe.ok && a.ok && b.ok);

    // The photo fills the screen at 4:3: each screen pixel shows the middle
    // 4:3 of the photo at its place, the screen's pixels 1.2 times as tall as
    // wide. The band (rows 80 to 113) is left to the text.
    const intro::IntroImage builtIn = intro::makeDefaultImage();
    long error = 0, judged = 0, shimmering = 0;
    for (int y = 0; y < kH; ++y) {
        if (y >= 80 && y < 114) continue;
        for (int x = 0; x < kW; ++x) {
            if (ramped(x, y)) {
                shimmering += a.pixels[size_t(y) * kW + x] != b.pixels[size_t(y) * kW + x];
                continue;
            }
            const double px =
                (kPhotoW - kPhotoH * 4.0 / 3.0) / 2 + (x + 0.5) * (kPhotoH * 4.0 / 3.0) / kW;
            const double py = (y + 0.5) * double(kPhotoH) / kH;
            error += distance(a.pixels[size_t(y) * kW + x],
                              rgbOf(photo, kPhotoW, size_t(px), size_t(py)));
            ++judged;
            // Nothing else outside the band changes while the cycling turns.
            ASSERT_EQ(a.pixels[size_t(y) * kW + x], b.pixels[size_t(y) * kW + x]) << x << "," << y;
        }
    }
    EXPECT_LT(double(error) / double(judged),
              3 * 14.0);  // mean error per pixel, three levels of 0-255
    EXPECT_GT(shimmering, 500);

    // The starter text scrolls in its own gold gradient: band row k + 1 in
    // entry 16 + k, whose colour no photo pixel shares.
    int text = 0;
    for (int k = 0; k < 32; ++k) {
        const uint32_t gold = dacColour(builtIn, 16 + unsigned(k));
        for (int x = 0; x < kW; ++x) text += a.pixels[size_t(80 + k + 1) * kW + x] == gold;
    }
    EXPECT_GT(text, 300);

    // The wipe opens from black: the top and bottom rows are still black
    // while the middle shows the photo.
    for (const int y : {0, 10, 190, 199})
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(wipe.pixels[size_t(y) * kW + x], 0u) << x << "," << y;
    const double px = (kPhotoW - kPhotoH * 4.0 / 3.0) / 2 + 10.5 * (kPhotoH * 4.0 / 3.0) / kW;
    EXPECT_LT(distance(wipe.pixels[100 * kW + 10],
                       rgbOf(photo, kPhotoW, size_t(px), 100 * kPhotoH / kH + 4)),
              60);
}

}  // namespace
