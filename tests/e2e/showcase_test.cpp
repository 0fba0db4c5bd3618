// The showcase intro as the build makes it, played by the binary: frames at
// chosen times show its text in the band in the colours of its gradient,
// inside its clip window, and never over the bridge's mask colours.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_support.h"
#include "host/files/image_files.h"
#include "image/layout.h"
#include "support/png_read.h"

namespace {

using namespace e2e;
using namespace intro::layout;

constexpr int kWidth = 320, kHeight = 200;
constexpr int kBandY = 60, kBandRows = 34;
constexpr int kClipLeft = 40, kClipRight = 280;

uint32_t paletteColour(const intro::IntroImage& image, unsigned c) {
    const auto level = [&](size_t i) { return uint32_t((image.u8(i) << 2) | (image.u8(i) >> 4)); };
    const size_t at = kPicturePalette + 3 * c;
    return level(at) << 16 | level(at + 1) << 8 | level(at + 2);
}

class Showcase : public IntroplayTest {
protected:
    void SetUp() override {
        IntroplayTest::SetUp();
        image_ = host::loadImageFile(INTRO_BINARY_DIR "/examples/showcase.img");
    }
    uint8_t picture(int x, int y) const { return image_.u8(kPicturePixels + kWidth * y + x); }
    // Whether the frame shows the bare picture at (x, y); colours that
    // cycling or the script's palette commands move are not judged.
    std::optional<bool> showsPicture(const test_png::Picture& frame, int x, int y) const {
        const uint8_t c = picture(x, y);
        if ((c >= 245 && c <= 252) || c == 253) return std::nullopt;
        return frame.pixels[kWidth * y + x] == paletteColour(image_, c);
    }

    intro::IntroImage image_;
};

TEST_F(Showcase, TextScrollsInItsGradientInsideTheClipWindowAndBehindTheBridge) {
    const Result r = run("'" INTRO_BINARY_DIR "/examples/showcase.img' --headless --until 21 "
                         "--screenshot 6:early.png --screenshot 20:late.png");
    ASSERT_EQ(r.status, 0) << r.err;
    const test_png::Picture early = test_png::readPng(path("early.png").string());
    const test_png::Picture late = test_png::readPng(path("late.png").string());
    ASSERT_TRUE(early.ok && late.ok);
    ASSERT_EQ(early.width, kWidth);

    // Early on the band stands at row 60 with the clip window 40 to 280 and
    // the row gradient from colour 16: cell row k (band row k + 1) is 16 + k.
    int text = 0;
    for (int row = 0; row < kBandRows; ++row) {
        const int y = kBandY + row;
        for (int x = 0; x < kWidth; ++x) {
            const auto bare = showsPicture(early, x, y);
            if (!bare || *bare) continue;
            ASSERT_GE(x, kClipLeft) << "text left of the window at " << x << "," << y;
            ASSERT_LT(x, kClipRight) << "text right of the window at " << x << "," << y;
            ASSERT_NE(picture(x, y) >= 232 && picture(x, y) <= 239, true) << "text over a mask colour";
            EXPECT_EQ(early.pixels[kWidth * y + x], paletteColour(image_, 16 + row - 1)) << x << "," << y;
            ++text;
        }
    }
    EXPECT_GT(text, 300);
    // Outside the band the picture stands untouched.
    for (const int y : {kBandY - 1, kBandY + kBandRows})
        for (int x = 0; x < kWidth; ++x) EXPECT_NE(showsPicture(early, x, y), std::optional<bool>(false));

    // Later the band bounces with other fonts and colours; wherever it is,
    // the bridge's steel (colours 232 to 239) is never covered.
    int covered = 0, late_text = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto bare = showsPicture(late, x, y);
            if (!bare || *bare) continue;
            ++late_text;
            if (picture(x, y) >= 232 && picture(x, y) <= 239) ++covered;
        }
    }
    EXPECT_GT(late_text, 300);
    EXPECT_EQ(covered, 0);
}

TEST_F(Showcase, PlaysItsTuneAndEndsOnItsBanner) {
    const Result r = run("'" INTRO_BINARY_DIR "/examples/showcase.img' --headless --key-at 12 --events ev.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Showcase - made with introbuild. Thanks for watching!"), std::string::npos) << r.out;
    const std::string events = slurp(path("ev.jsonl"));
    EXPECT_NE(events.find("\"gate\": 3"), std::string::npos);
}

}  // namespace
