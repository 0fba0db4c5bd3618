/*
 * Fuzzes the scroller for 40 rounds, each overwriting the script, cursor, settings and tables in
 * the fixture's image with generator output and then playing 300 frames. Nothing resets the image
 * or player between rounds, so each starts from the state the last one left. Besides surviving, a
 * round must leave the picture block byte for byte unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string_view>
#include <vector>

#include "image/layout.h"
#include "scroller/band.h"
#include "scroller/glyphs.h"
#include "support/scroller_fixture.h"

namespace intro {
namespace {

using namespace layout;
using HostileImage = testing_scroller::ScrollerFixture;

// Random scroller settings, tables and scripts made of the grammar's own
// bytes: every frame must stay inside the image and the screen (the
// sanitizer build checks that) and come back.
TEST_F(HostileImage, RandomSettingsAndScriptsPlaySafely) {
    // Repeats act as weights: '[' and ']' are drawn three times and ',' twice as often as a digit,
    // so commands form more often.
    constexpr std::string_view alphabet = "[[[]]],,CMPTScsdflrigwtbmvEND0123456789 x";
    // The fixed seed makes a failing round number reproducible.
    std::mt19937 random(1234);
    auto byte = [&] { return static_cast<uint8_t>(random()); };
    auto word = [&] { return static_cast<uint16_t>(random()); };
    for (int round = 0; round < 40; ++round) {
        auto script = image.bytes(kScriptText, kScriptTextSize);
        for (auto& b : script) b = static_cast<uint8_t>(alphabet[random() % alphabet.size()]);
        kScriptCursor.set(image, word());
        for (const U16Field f : {kBandY, kTopLimit, kBottomLimit, kClipLeft, kClipRight, kSpeed,
                                 kPixelsSinceGlyph, kGlyphOffset})
            f.set(image, word());
        kMotion.set(image, byte());
        kFontSlot.set(image, byte());
        kDoubleHeight.set(image, byte());
        for (unsigned i = 0; i < 8; ++i) {
            kFontSlotHeights.set(image, i, word());
            // One selector in three is forced to 0, which a random word alone would give once in
            // 65536.
            kFontSlotRomSelectors.set(image, i, static_cast<uint16_t>(random() % 3 == 0 ? 0 : word()));
            kMaskColours.set(image, i, word());
        }
        for (unsigned i = 0; i < 5; ++i) kRowMoveTable.set(image, i, word());
        for (unsigned i = 0; i < 9; ++i) {
            kColourPatternTable.set(image, i, word());
            kPatternColourCounts.set(image, i, byte());
        }
        // The span views the live image, so the comparison needs a separate copy taken before any
        // scroller code runs.
        const auto picture = image.bytes(kPictureBlockStart, kPictureBlockSize);
        const std::vector<uint8_t> pictureBefore(picture.begin(), picture.end());
        applyFontSettings(player);
        for (int frame = 0; frame < 300; ++frame) {
            scrollStep(player);
            moveBand(player);
            composeBand(player);
        }
        ASSERT_TRUE(std::equal(picture.begin(), picture.end(), pictureBefore.begin()))
            << "round " << round;
    }
}

}  // namespace
}  // namespace intro
