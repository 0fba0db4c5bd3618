#include "core/run_intro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "image/default_image.h"
#include "image/layout.h"
#include "support/fake_pc.h"

namespace intro {
namespace {

using namespace layout;

constexpr pc::FarPtr kBiosTickVector{0xF000, 0xFF53};

struct Driver : ::testing::Test {
    IntroImage image = makeDefaultImage();
    testing_pc::FakePc pc;
    Player player{image, pc};

    void SetUp() override { pc.vectors[0x1C] = kBiosTickVector; }

    uint8_t run() {
        try {
            runIntro(player);
        } catch (const pc::ProcessEnded& end) {
            return end.returnCode;
        }
        ADD_FAILURE() << "runIntro returned";
        return 0xFF;
    }

    size_t bandWrites() const {
        return std::count_if(pc.blockWrites.begin(), pc.blockWrites.end(),
                             [](const auto& w) { return w.count == kBandWorkSize; });
    }
};

TEST_F(Driver, KeyWaitingFromTheStartEndsAfterOneFrameAndTheClosingFade) {
    pc.keys = {0x1E61, 0x3062};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(pc.modeSets, (std::vector<uint8_t>{0x13, 0x03}));
    // One main-loop frame, then the 63 frames between the closing fade's steps.
    EXPECT_EQ(bandWrites(), 1u + 63u);
    ASSERT_EQ(pc.keys.size(), 1u);
    EXPECT_EQ(pc.keys.front(), 0x3062);
    EXPECT_EQ(pc.stdoutText, "\r");
    EXPECT_EQ(pc.vectors[0x1C], kBiosTickVector);
    EXPECT_EQ(pc.port61 & 0x03, 0);
}

TEST_F(Driver, BannerStandsOnRowZeroInLightGrey) {
    pc.keys = {0x1C0D};
    run();
    for (size_t i = 0; i < kExitBannerSize; ++i) {
        EXPECT_EQ(pc.text[2 * i], image.exitBanner[i]) << i;
        EXPECT_EQ(pc.text[2 * i + 1], 0x07) << i;
    }
    EXPECT_EQ(pc.text[2 * 64], 0x20);  // the mode set's blank
}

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
    EXPECT_EQ(image.u16(kSavedTickVector), kBiosTickVector.segment);
    EXPECT_EQ(image.u16(kSavedTickVector + 2), kBiosTickVector.offset);
}

TEST_F(Driver, ExitTransitionOtherThanTenClearsThePicture) {
    kExitTransition.set(image, 2);
    pc.keys = {0x1C0D};
    run();
    const auto pixels = image.bytes(kPicturePixels, kPicturePixelCount);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(pc.graphics.begin(), pc.graphics.begin() + 64000,
                            [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(bandWrites(), 1u);
}

TEST_F(Driver, ClosingFadeKeepsThePicture) {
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
    EXPECT_EQ(bandWrites(), 1u);
}

TEST_F(Driver, OpeningWithTheClosingFadeDerivesFontSettingsFirst) {
    kShowTransition.set(image, 10);
    pc.keys = {0x1C0D};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(bandWrites(), 63u + 1u + 63u);
}

TEST_F(Driver, LoadNoteCountCopiesTheSongHeader) {
    kSongNoteCount.set(image, 1234);
    loadNoteCount(player);
    EXPECT_EQ(kNoteCount.get(image), 1234);
}

}  // namespace
}  // namespace intro
