/*
 * Runs the scroller's frame steps against a fake PC and checks the band's position and the pixels
 * that reach the screen. scrollStep reads the script and shifts text through the scroll buffer,
 * moveBand updates the row and direction, and composeBand lays the text over the picture and
 * copies the result out. The steps share no arguments beyond the player: row, limits, motion, clip
 * window and script state are fields in the image, which the tests set and read directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "image/default_image.h"
#include "image/layout.h"
#include "scroller/band.h"
#include "scroller/glyphs.h"
#include "support/scroller_fixture.h"

namespace intro {
namespace {

using namespace layout;

// Picture colours run from 1 to 200. A 0 on the screen therefore means that nothing was painted
// there, and the text colours 240 and 250 cannot be mistaken for picture.
struct Band : testing_scroller::ScrollerFixture {
    Band() {
        // A picture whose every pixel tells its place, colour never 0.
        for (size_t y = 0; y < kPictureHeight; ++y)
            for (size_t x = 0; x < kPictureWidth; ++x) image.setU8(kPicturePixels + 320 * y + x, picture(x, y));
    }
    static uint8_t picture(size_t x, size_t y) { return static_cast<uint8_t>(1 + (x + 7 * y) % 200); }
    // Writes into the scroll buffer directly, without script or font, so a test knows exactly
    // which text pixels exist. Row 0 of the buffer is the top row of the band.
    void setText(size_t row, size_t column, uint8_t colour) {
        image.setU8(kScrollBuffer + row * kScrollStride + column, colour);
    }
    uint8_t screen(size_t x, size_t y) const { return pc.graphics[320 * y + x]; }
    // Moves without composing and records the row after each move, so the result holds positions
    // only and the screen stays as it was.
    std::vector<uint16_t> bounce(int frames) {
        std::vector<uint16_t> ys;
        for (int i = 0; i < frames; ++i) {
            moveBand(player);
            ys.push_back(kBandY.get(image));
        }
        return ys;
    }
};

TEST_F(Band, StillBandStaysOnRowEighty) {
    composeBand(player);
    moveBand(player);
    EXPECT_EQ(kBandY.get(image), 80);
    EXPECT_EQ(screen(10, 80), picture(10, 80));
    EXPECT_EQ(screen(10, 113), picture(10, 113));
    EXPECT_EQ(screen(10, 79), 0);
}

TEST_F(Band, BouncingBandShowsEachExtremeTwiceAndNeverTheLimits) {
    kBandY.set(image, 160);
    kMotion.set(image, 0);
    // From 164 the next step reaches the limit 165, so the band goes back to 164 and turns; that
    // is why 164 appears twice. The same happens at row 1 against limit 0, and 164 rows shown
    // twice each make the cycle of 328.
    const auto ys = bounce(400);
    EXPECT_EQ((std::vector<uint16_t>(ys.begin(), ys.begin() + 7)),
              (std::vector<uint16_t>{161, 162, 163, 164, 164, 163, 162}));
    uint16_t low = 0xFFFF, high = 0;
    for (uint16_t y : ys) low = std::min(low, y), high = std::max(high, y);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 164);
    // 164 down to 1 and back: a cycle of 328 frames.
    EXPECT_EQ(ys[4], ys[4 + 328]);
    EXPECT_EQ(ys[5], ys[5 + 328]);
}

TEST_F(Band, LimitsTurnTheBandWhereItStands) {
    // A limit command read in this frame's scroll step turns the band in the
    // same frame's move, with bandY unchanged.
    for (const char* script : {"[Tb 101]A", "[Tb 100]A", "[Tb 20]A"}) {
        // Moving down from 100 gives 101, which reaches each of the limits 101, 100 and 20. The
        // step is taken back, so the row stays 100 and the motion becomes 1, even where the limit
        // lies far above the band.
        kBandY.set(image, 100);
        kMotion.set(image, 0);
        kBottomLimit.set(image, 165);
        applyFontSettings(player);
        setScript(script);
        // With 8 the step reads on in the script; with 0 it would only shift the text and the
        // limit command would not take effect in this frame.
        kPixelsSinceGlyph.set(image, 8);
        scrollStep(player);
        moveBand(player);
        EXPECT_EQ(kBandY.get(image), 100) << script;
        EXPECT_EQ(kMotion.get(image), 1) << script;
    }
    kBottomLimit.set(image, 101);

    // Limits two apart: the band settles and the motion flips every frame.
    run("[Tt 99]A");
    std::vector<uint8_t> motions;
    for (int i = 0; i < 4; ++i) {
        // With limits 99 and 101 both steps from row 100 reach a limit at once: up gives 99, down
        // gives 101, and each is taken back.
        moveBand(player);
        EXPECT_EQ(kBandY.get(image), 100);
        motions.push_back(kMotion.get(image));
    }
    EXPECT_EQ(motions, (std::vector<uint8_t>{0, 1, 0, 1}));
}

// The rule, word for word: one row a step in 16-bit arithmetic, and back
// again when the new row reaches the limit (unsigned compares).
struct LiteralBand {
    // These are 16-bit unsigned like the image fields, and the casts bring the promoted int
    // results back to that width: 0 - 1 becomes 65535, not -1.
    uint16_t y, top, bottom;
    uint8_t motion;
    void move() {
        // 4 stands still and 0 moves down. Any other value, such as 200, moves up until a limit
        // sets the motion to 0 or 1.
        if (motion == 4) return;
        if (motion == 0) {
            y = static_cast<uint16_t>(y + 1);
            if (y >= bottom) motion = 1, y = static_cast<uint16_t>(y - 1);
        } else {
            y = static_cast<uint16_t>(y - 1);
            if (y <= top) motion = 0, y = static_cast<uint16_t>(y + 1);
        }
    }
};

TEST_F(Band, EveryValidBandMovesByTheLiteralRule) {
    // Every start row and motion against limits inside their ranges: the
    // guards for broken images never change a valid band's course.
    for (uint16_t bottom = 0; bottom <= 166; bottom += 3)
        for (const unsigned topValue : {0u, 1u, 2u, 40u, 99u, 164u, 165u, 300u, 65535u})
            for (uint16_t y = 1; y <= 165; y = static_cast<uint16_t>(y + 4))
                for (const unsigned motionValue : {0u, 1u, 4u, 200u}) {
                    const auto top = static_cast<uint16_t>(topValue);
                    const auto motion = static_cast<uint8_t>(motionValue);
                    // With these inputs the row stays within 1 to 165. A step down is kept only
                    // below the bottom limit, at most 165 here, and a step up only above the top
                    // limit, at least 0. Any clamping in moveBand must therefore leave these
                    // courses alone.
                    LiteralBand literal{y, top, bottom, motion};
                    kBandY.set(image, y);
                    kTopLimit.set(image, top);
                    kBottomLimit.set(image, bottom);
                    kMotion.set(image, motion);
                    for (int frame = 0; frame < 12; ++frame) {
                        literal.move();
                        moveBand(player);
                        ASSERT_EQ(kBandY.get(image), literal.y)
                            << y << " " << top << " " << bottom << " " << int{motion} << " "
                            << frame;
                        ASSERT_EQ(kMotion.get(image), literal.motion);
                    }
                }
}

TEST_F(Band, ImageAsDeliveredShowsTheBarePictureUnderAStillBand) {
    auto fresh = std::make_unique<IntroImage>(makeDefaultImage());
    testing_pc::FakePc machine;
    // Uses its own image and machine, because the fixture has already replaced the picture in its
    // image.
    Player delivered{*fresh, machine};
    applyFontSettings(delivered);
    for (int frame = 0; frame < 100; ++frame) {
        scrollStep(delivered);
        moveBand(delivered);
        composeBand(delivered);
    }
    EXPECT_EQ(kBandY.get(*fresh), 80);
    EXPECT_EQ(kScriptCursor.get(*fresh), 0xFFFF);  // spaces only, the script restarting
    const auto text = fresh->bytes(kScrollBuffer, kScrollRows * kScrollStride);
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](uint8_t b) { return b == 0; }));
    for (size_t y = 0; y < 200; ++y)
        for (size_t x = 0; x < 320; ++x) {
            const size_t at = 320 * y + x;  // rows 80 to 113 and the 272-byte tail
            // The work area is 34 rows of 320 plus 272 bytes, 11152 in all, so the painted region
            // ends at column 271 of row 114.
            const bool band = at >= 320 * 80 && at < 320 * 80 + kBandWorkSize;
            ASSERT_EQ(machine.graphics[320 * y + x],
                      band ? fresh->u8(kPicturePixels + 320 * y + x) : 0)
                << x << "," << y;
        }
}

TEST_F(Band, HostileLimitsAndRowsKeepTheBandOnThePicture) {
    struct Case {
        uint16_t y, top, bottom;
        uint8_t motion;
    };
    // These cover a bottom limit far off the screen, a start row below it, a step up from row 0
    // that would wrap to 65535, an unlisted motion value, and a top limit below the bottom one.
    const Case cases[] = {
        {80, 0, 60000, 0}, {3000, 0, 165, 1}, {0, 0, 165, 1}, {0, 65535, 0, 9}, {165, 200, 165, 0},
    };
    for (const auto& c : cases) {
        kBandY.set(image, c.y);
        kTopLimit.set(image, c.top);
        kBottomLimit.set(image, c.bottom);
        kMotion.set(image, c.motion);
        for (int i = 0; i < 400; ++i) {
            moveBand(player);
            composeBand(player);
            // 165 is the last row where the whole copy fits: 320 * 165 + 11152 = 63952 of 64000
            // bytes. Row 166 would end at 64272.
            ASSERT_LE(kBandY.get(image), 165) << c.y << " " << c.top << " " << c.bottom;
        }
    }
}

TEST_F(Band, TextCoversThePictureInsideTheClipWindowOnly) {
    // The window is half open: column 10 shows text, column 20 does not. The band stands at row
    // 80, so buffer row 5 appears on screen row 85.
    kClipLeft.set(image, 10);
    kClipRight.set(image, 20);
    for (size_t x = 0; x < 328; ++x) setText(5, x, 250);
    setText(6, 15, 0);  // transparent
    composeBand(player);
    EXPECT_EQ(screen(9, 85), picture(9, 85));
    EXPECT_EQ(screen(10, 85), 250);
    EXPECT_EQ(screen(19, 85), 250);
    EXPECT_EQ(screen(20, 85), picture(20, 85));
    EXPECT_EQ(screen(15, 86), picture(15, 86));
    EXPECT_EQ(scrollPixel(5, 25), 250);  // text outside the window stays in the buffer

    // ...and shows once the shift carries it into the window.
    setText(7, 22, 240);
    composeBand(player);
    EXPECT_EQ(screen(18, 87), picture(18, 87));
    applyFontSettings(player);
    kPixelsSinceGlyph.set(image, 0);  // no glyph this frame, only the shift by 4
    scrollStep(player);
    composeBand(player);
    EXPECT_EQ(screen(18, 87), 240);

    // The image's window leaves column 319 bare.
    kClipLeft.set(image, 0);
    kClipRight.set(image, 319);
    composeBand(player);
    EXPECT_EQ(screen(318, 85), 250);
    EXPECT_EQ(screen(319, 85), picture(319, 85));
}

TEST_F(Band, HostileClipWindowsAreClampedToTheScreen) {
    struct Case {
        uint16_t left, right;
        size_t firstText, endText;
    };
    // The right edge is cut to 320. A window that is crossed, empty or wholly off the screen shows
    // no text, written here as 0 to 0.
    const Case cases[] = {{0, 1000, 0, 320}, {300, 20, 0, 0}, {400, 500, 0, 0}, {5, 5, 0, 0}};
    for (size_t x = 0; x < 328; ++x) setText(5, x, 250);
    for (const auto& c : cases) {
        kClipLeft.set(image, c.left);
        kClipRight.set(image, c.right);
        composeBand(player);
        for (size_t x = 0; x < 320; ++x) {
            const bool text = x >= c.firstText && x < c.endText;
            ASSERT_EQ(screen(x, 85), text ? 250 : picture(x, 85)) << c.left << "-" << c.right << " " << x;
        }
        EXPECT_EQ(screen(0, 86), picture(0, 86));  // the next screen row is untouched
    }
}

TEST_F(Band, MaskColoursHideTheTextBehindThePicture) {
    // Buffer row 10 is screen row 90, where the picture has 61 at column 30 and 62 at column 31.
    // Masking goes by the picture's colour: where it matches, the picture stays in front of the
    // text.
    const uint8_t masked = picture(30, 90), other = picture(31, 90);
    setText(10, 30, 250);
    setText(10, 31, 250);
    run("[Tm 300,300,300,300,300,300,300,300]A");
    composeBand(player);
    EXPECT_EQ(screen(30, 90), 250);  // values above 255 mask nothing

    // The filler 277 must not mask anything. Cut to eight bits it would be 21, so the comparison
    // has to use the full value.
    run(std::string("[Tm 277,277,277,") + std::to_string(masked) + ",277,277,277,277]A");
    EXPECT_TRUE(isMaskColour(player, masked));
    EXPECT_FALSE(isMaskColour(player, other));
    EXPECT_FALSE(isMaskColour(player, static_cast<uint8_t>(277)));  // 277 is not colour 21
    composeBand(player);
    EXPECT_EQ(screen(30, 90), masked);
    EXPECT_EQ(screen(31, 90), 250);
}

TEST_F(Band, BandGoesToTheScreenInOneCopyAfterTheRetrace) {
    struct CountingPc : testing_pc::FakePc {
        int blocks = 0;
        uint32_t retracesAtBlock = 0;
        pc::FarPtr at{};
        size_t count = 0;
        // Notes the retrace count at the moment of the copy, which shows that the wait came first,
        // then passes the block on, since the pixel checks below need the base class to fill
        // graphics.
        void writeBlock(pc::FarPtr d, const uint8_t* s, size_t n) override {
            ++blocks, at = d, count = n, retracesAtBlock = retraces;
            FakePc::writeBlock(d, s, n);
        }
    } counting;
    Player p{image, counting};
    // The lowest row the band can take: the copy ends at column 271 of row 199, the last screen
    // row.
    kBandY.set(image, 165);
    composeBand(p);
    EXPECT_EQ(counting.blocks, 1);
    EXPECT_EQ(counting.retracesAtBlock, 1u);
    EXPECT_EQ(counting.at, (pc::FarPtr{0xA000, 320 * 165}));
    EXPECT_EQ(counting.count, kBandWorkSize);
    // The 272-byte tail: the first pixels of the row below the band, from the
    // picture.
    EXPECT_EQ(counting.graphics[320 * 199 + 271], picture(271, 199));
    EXPECT_EQ(counting.graphics[320 * 199 + 272], 0);
    EXPECT_EQ(image.u8(kBandWork + 320 * 34 + 271), picture(271, 199));
}

TEST_F(Band, MovingUpTheTailRepaintsTheUncoveredRow) {
    kBandY.set(image, 50);
    kMotion.set(image, 1);
    // Band row 33 stays free of text. When the band moves up, the tail repaints only the first 272
    // pixels of the row it leaves, and the other 48 keep what band row 33 showed, which is bare
    // picture.
    run("[Tc 250][Td 1][Tf 2]");  // text on band rows 1 to 32
    for (int frame = 0; frame < 40; ++frame) {
        scrollStep(player);
        moveBand(player);
        composeBand(player);
    }
    // Rows below the band show the bare picture.
    const size_t below = kBandY.get(image) + 34u;
    // Forty moves up from row 50 end at row 10, so rows 44 to 83 are checked, all reached by
    // earlier copies. In row 83 only the first tail landed, so its last 48 pixels are still 0.
    for (size_t y = below; y < below + 40; ++y)
        for (size_t x = 0; x < 320; ++x)
            ASSERT_TRUE(screen(x, y) == 0 || screen(x, y) == picture(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace intro
