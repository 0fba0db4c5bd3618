// --screenshot-size: a screenshot at a 4:3 size to share, the picture scaled
// as the window scales it: each source pixel a whole block where the scale
// is whole (two columns a pixel at 640 wide), blended only at the edges of
// rows where it is not (2.4 rows a pixel at 480 high).
#include <gtest/gtest.h>

#include "e2e/e2e_support.h"
#include "support/png_read.h"

namespace {

using namespace e2e;

TEST_F(IntroplayTest, ScreenshotsAtA43SizeAreThePictureScaledAsTheWindowScalesIt) {
    ASSERT_EQ(run("--headless --until 6 --screenshot 5:native.png").status, 0);
    const Result scaled = run("--headless --until 6 --screenshot 5:big.png --screenshot-size 640x480");
    ASSERT_EQ(scaled.status, 0) << scaled.err;
    const test_png::Picture native = test_png::readPng(path("native.png").string());
    const test_png::Picture big = test_png::readPng(path("big.png").string());
    ASSERT_TRUE(native.ok && big.ok);
    ASSERT_EQ(native.width, 320);
    ASSERT_EQ(big.width, 640);
    ASSERT_EQ(big.height, 480);
    // Source row r covers output rows [2.4 r, 2.4 r + 2.4): the first whole
    // one, ceil(2.4 r), is that row alone, and so are both columns of x.
    size_t differ = 0;
    for (size_t r = 0; r < 200; ++r) {
        const size_t row = (12 * r + 4) / 5;
        for (size_t x = 0; x < 320; ++x) {
            const uint32_t want = native.pixels[r * 320 + x];
            differ += big.pixels[row * 640 + 2 * x] != want;
            differ += big.pixels[row * 640 + 2 * x + 1] != want;
        }
    }
    EXPECT_EQ(differ, 0u);
}

}  // namespace
