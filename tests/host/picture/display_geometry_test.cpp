#include "host/picture/display_geometry.h"

#include <gtest/gtest.h>

namespace {

using namespace host::window;

TEST(DisplayGeometryTest, PictureRects) {
    struct Case {
        Size frame, output;
        bool aspect, integer;
        Rect expected;
    };
    const Case cases[] = {
        // 4:3 at whole multiples of 320 x 240, for both modes, centred.
        {{320, 200}, {960, 720}, true, true, {0, 0, 960, 720}},
        {{720, 400}, {960, 720}, true, true, {0, 0, 960, 720}},
        {{320, 200}, {1000, 800}, true, true, {20, 40, 960, 720}},
        {{320, 200}, {1920, 1080}, true, true, {320, 60, 1280, 960}},
        // Smaller than one step: the largest 4:3 picture that fits.
        {{320, 200}, {300, 300}, true, true, {0, 37, 300, 225}},
        // Not integer: as large as fits, 4:3 exactly.
        {{320, 200}, {1920, 1080}, true, false, {240, 0, 1440, 1080}},
        {{320, 200}, {1000, 1000}, true, false, {0, 125, 1000, 750}},
        // Square pixels: the frame's own shape, in whole multiples.
        {{320, 200}, {1000, 700}, false, true, {20, 50, 960, 600}},
        {{720, 400}, {1000, 700}, false, true, {140, 150, 720, 400}},
        {{720, 400}, {640, 480}, false, true, {0, 62, 640, 355}},
        // Nothing to show into.
        {{320, 200}, {0, 0}, true, true, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictureRect(c.frame, c.output, c.aspect, c.integer), c.expected)
            << c.frame.width << "x" << c.frame.height << " in " << c.output.width << "x" << c.output.height
            << (c.aspect ? " 4:3" : " square") << (c.integer ? " integer" : "");
    }
}

TEST(DisplayGeometryTest, InitialWindowAndPrescale) {
    EXPECT_EQ(initialWindowSize({320, 200}, true, 0, {1920, 1080}), (Size{960, 720}));
    EXPECT_EQ(initialWindowSize({320, 200}, true, 0, {1024, 768}), (Size{640, 480}));
    EXPECT_EQ(initialWindowSize({320, 200}, true, 0, {320, 240}), (Size{320, 240}));
    EXPECT_EQ(initialWindowSize({320, 200}, true, 5, {800, 600}), (Size{1600, 1200}));
    EXPECT_EQ(initialWindowSize({320, 200}, false, 2, {800, 600}), (Size{640, 400}));

    // 200 rows to 720: blown up 4 times, filtered down; columns exact.
    EXPECT_EQ(prescale({320, 200}, {0, 0, 960, 720}), (Size{3, 4}));
    EXPECT_EQ(prescale({720, 400}, {0, 0, 960, 720}), (Size{2, 2}));
    EXPECT_EQ(prescale({320, 200}, {0, 0, 160, 100}), (Size{1, 1}));
}

}  // namespace
