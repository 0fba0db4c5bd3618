/*
 * Plays the whole intro on a fake PC and examines what it leaves behind: screen, palette, vectors,
 * keys and the image itself, which the player also writes to. Tests set their choices in the image
 * and queue a key before the run, and the key lets the main loop end after one frame. The last
 * test swaps in a logging machine to check the order of the steps rather than their results.
 */
#include "core/run_intro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "image/default_image.h"
#include "image/layout.h"
#include "support/fake_pc.h"
#include "support/run_to_end.h"

namespace intro {
namespace {

using namespace layout;

// Segment and offset differ, so a test can tell if the two were swapped when saved.
constexpr pc::FarPtr kBiosTickVector{0xF000, 0xFF53};

// The test framework builds a new fixture for each test, so changes to the image do not carry
// over. Members are initialised in the order declared, and player is built from image and pc, so
// it must stay last.
struct Driver : ::testing::Test {
    IntroImage image = makeDefaultImage();
    testing_pc::FakePc pc;
    Player player{image, pc};

    // The vector must be in place before the run, since the driver saves it and the tests expect
    // the same value back at the end.
    void SetUp() override { pc.vectors[0x1C] = kBiosTickVector; }

    uint8_t run() { return testing_pc::runToEnd(player); }

    // Counts frames by the size of the block written, one such write to a frame. Another write of
    // exactly this size would be counted as well.
    size_t bandWrites() const {
        return std::count_if(pc.blockWrites.begin(), pc.blockWrites.end(),
                             [](const auto& w) { return w.count == kBandWorkSize; });
    }
};

TEST_F(Driver, KeyWaitingFromTheStartEndsAfterOneFrameAndTheClosingFade) {
    // Two keys are queued to show that the run takes only the first and leaves the second for the
    // next reader.
    pc.keys = {0x1E61, 0x3062};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(pc.modeSets, (std::vector<uint8_t>{0x13, 0x03}));
    // One main-loop frame, then the 63 frames between the closing fade's steps.
    EXPECT_EQ(bandWrites(), 1u + 63u);
    ASSERT_EQ(pc.keys.size(), 1u);
    EXPECT_EQ(pc.keys.front(), 0x3062);
    EXPECT_EQ(pc.stdoutText, "\r");
    EXPECT_EQ(pc.vectors[0x1C], kBiosTickVector);
    // Bits 0 and 1 of port 61h gate the timer's channel 2 and the speaker; both must be off when
    // the program ends.
    EXPECT_EQ(pc.port61 & 0x03, 0);
}

TEST_F(Driver, BannerStandsOnRowZeroInLightGrey) {
    pc.keys = {0x1C0D};
    run();
    for (size_t i = 0; i < kExitBannerSize; ++i) {
        // A text cell is two bytes, the character and then its attribute, so cell i starts at 2 *
        // i.
        EXPECT_EQ(pc.text[2 * i], image.exitBanner[i]) << i;
        EXPECT_EQ(pc.text[2 * i + 1], 0x07) << i;
    }
    EXPECT_EQ(pc.text[2 * 64], 0x20);  // the mode set's blank
}

// Zero bytes do not end the banner: each is written as a character. Cell 79, the last of the row,
// keeps its blank, so the write stops at the banner's size.
TEST_F(Driver, ZeroBannerWritesCharacterZeroCells) {
    image.exitBanner.fill(0);
    pc.keys = {0x1C0D};
    run();
    for (size_t i = 0; i < kExitBannerSize; ++i) EXPECT_EQ(pc.text[2 * i], 0) << i;
    EXPECT_EQ(pc.text[2 * 79], 0x20);
}

TEST_F(Driver, SavedTickVectorHoldsSegmentThenOffset) {
    pc.keys = {0x1C0D};
    run();
    // The segment is the first word and the offset the second, the reverse of how the processor
    // stores a far pointer. Code that reads this field must keep to that order.
    EXPECT_EQ(image.u16(kSavedTickVector), kBiosTickVector.segment);
    EXPECT_EQ(image.u16(kSavedTickVector + 2), kBiosTickVector.offset);
}

TEST_F(Driver, ExitTransitionOtherThanTenClearsThePicture) {
    kExitTransition.set(image, 2);
    pc.keys = {0x1C0D};
    run();
    // The picture is cleared in the image as well as on the screen, so after such a run the image
    // no longer holds it.
    const auto pixels = image.bytes(kPicturePixels, kPicturePixelCount);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v == 0; }));
    // Mode 13h shows 320 x 200 = 64,000 bytes; what lies behind them in video memory is not
    // compared.
    EXPECT_TRUE(std::all_of(pc.graphics.begin(), pc.graphics.begin() + 64000,
                            [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(bandWrites(), 1u);
}

TEST_F(Driver, ExitThroughTheFadeInShowsColourZeroUnderThePicturePalette) {
    kExitTransition.set(image, 9);
    pc.keys = {0x1C0D};
    run();
    EXPECT_TRUE(std::all_of(pc.graphics.begin(), pc.graphics.begin() + 64000,
                            [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::equal(pc.dac.begin(), pc.dac.end(), image.blocks.begin() + kPicturePalette));
    // The OR is zero only if red, green and blue are all zero, so a screen full of colour 0 looks
    // black under this palette.
    EXPECT_EQ(pc.dac[0] | pc.dac[1] | pc.dac[2], 0);  // entry 0 of the image's palette is black
}

TEST_F(Driver, ClosingFadeKeepsThePicture) {
    // The copy has to be taken before the run, because the run works on the image itself.
    const IntroImage before = image;
    pc.keys = {0x1C0D};
    run();
    EXPECT_TRUE(std::equal(pc.graphics.begin(), pc.graphics.begin() + 64000,
                           before.blocks.begin() + kPicturePixels));
    EXPECT_EQ(std::memcmp(image.bytes(kPicturePixels, kPicturePixelCount).data(),
                          before.bytes(kPicturePixels, kPicturePixelCount).data(), 64000),
              0);
}

TEST_F(Driver, OutOfRangeStartupChoicesPlayTheFirstEntries) {
    kEntryEffect.set(image, 7);
    kShowTransition.set(image, 200);
    kExitTransition.set(image, 99);
    pc.keys = {0x1C0D};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(pc.modeSets, (std::vector<uint8_t>{0x13, 0x03}));
    // A single frame shows that exit choice 99 did not lead to the closing fade, which would add
    // 63.
    EXPECT_EQ(bandWrites(), 1u);
}

TEST_F(Driver, OpeningWithTheClosingFadeDerivesFontSettingsFirst) {
    kShowTransition.set(image, 10);
    pc.keys = {0x1C0D};
    EXPECT_EQ(run(), 0);
    // The closing fade plays at both ends, since it is also the default exit: 63 frames, the one
    // of the main loop, and 63 again.
    EXPECT_EQ(bandWrites(), 63u + 1u + 63u);
}

TEST_F(Driver, LoadNoteCountCopiesTheSongHeader) {
    // 1234 is 0x04D2, with both bytes in use, so copying only one byte of the count would fail.
    kSongNoteCount.set(image, 1234);
    loadNoteCount(player);
    EXPECT_EQ(kNoteCount.get(image), 1234);
}

}  // namespace
}  // namespace intro

namespace intro {
namespace {

// The FakePc with a log of the driver's calls to the machine, in order;
// repeats of one entry in a row are kept once.
struct LoggingPc : testing_pc::FakePc {
    std::vector<std::string> log;
    // Must be set before a run: dosGetVector reads the note count through it.
    const IntroImage* image = nullptr;

    void note(std::string what) {
        // Only neighbours are merged, so a step that comes back after another one gets a second
        // entry and shows up as out of order.
        if (log.empty() || log.back() != what) log.push_back(std::move(what));
    }
    void out8(uint16_t port, uint8_t value) override {
        if (port == 0x61) note("speaker gate");
        // Port 3C8h selects the palette entry to write next; starting at 0 is taken as the mark of
        // a full palette load.
        if (port == 0x3C8 && value == 0) note("whole palette");
        FakePc::out8(port, value);
    }
    uint8_t readByte(pc::FarPtr a) override {
        // Segment A000 is also the graphics screen, so the read counts as a font read only while
        // the character generator is mapped there.
        if (a.segment == 0xA000 && charGenMapped()) note("font plane");
        return FakePc::readByte(a);
    }
    void biosSetVideoMode(uint8_t mode) override {
        note(mode == 0x13 ? "mode 13h" : "mode 03h");
        FakePc::biosSetVideoMode(mode);
    }
    bool biosKeyAvailable() override {
        note("key waiting?");
        return FakePc::biosKeyAvailable();
    }
    uint16_t biosReadKey() override {
        note("take key");
        return FakePc::biosReadKey();
    }
    pc::FarPtr dosGetVector(uint8_t n) override {
        // The count goes into the entry itself, so the log shows whether it was loaded before the
        // vector was read.
        note("get vector, note count " + std::to_string(layout::kNoteCount.get(*image)));
        return FakePc::dosGetVector(n);
    }
    void dosSetVector(uint8_t n, pc::FarPtr v) override {
        // The same call installs and restores the vector; only the address passed tells the two
        // apart.
        note(v == handlerAddress ? "hook tick" : "give tick back");
        FakePc::dosSetVector(n, v);
    }
    void writeBlock(pc::FarPtr d, const uint8_t* s, size_t n) override {
        if (d.segment == 0xB800) note("text screen");
        FakePc::writeBlock(d, s, n);
    }
    void dosWriteChar(uint8_t c) override {
        note("stdout " + std::to_string(c));
        FakePc::dosWriteChar(c);
    }
    [[noreturn]] void dosExit(uint8_t code) override {
        note("exit " + std::to_string(code));
        FakePc::dosExit(code);
    }
};

TEST(DriverOrder, RunsItsStepsInOrder) {
    IntroImage image = makeDefaultImage();
    kShowTransition.set(image, 2);
    kExitTransition.set(image, 4);
    kSongNoteCount.set(image, 3);
    LoggingPc pc;
    pc.image = &image;
    pc.keys = {0x1C0D};
    Player player{image, pc};
    // The run ends by an exception from the exit call, which is caught here so that the log can
    // still be compared.
    try {
        runIntro(player);
    } catch (const pc::ProcessEnded&) {
    }
    const std::vector<std::string> expected = {
        "font plane",                // the entry effect, on the DOS screen
        "mode 13h",
        "get vector, note count 3",  // the note count is loaded before the hook
        "hook tick",
        "whole palette",             // the picture palette
        "key waiting?",              // after the one frame
        "take key",
        "give tick back",            // the hook goes before the speaker is silenced
        "speaker gate",
        "mode 03h",
        "text screen",               // the banner
        "stdout 13",                 // one carriage return
        "exit 0",
    };
    EXPECT_EQ(pc.log, expected);
}

}  // namespace
}  // namespace intro
