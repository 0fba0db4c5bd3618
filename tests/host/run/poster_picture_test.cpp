#include "host/run/poster_picture.h"

#include <gtest/gtest.h>

#include <optional>

#include "host/files/image_files.h"
#include "image/default_image.h"
#include "image/layout.h"

namespace {

namespace layout = intro::layout;
using host::PosterFound;

constexpr uint64_t kSecond = 1'000'000'000;

// Rows of `f` that show the image's picture: its colour numbers, and its
// palette on every entry but the built-in slot's 245 to 252.
int rowsShowingPicture(const pc::Frame& f, const intro::IntroImage& image) {
    if (f.textMode || f.width != 320 || f.height != 200) return 0;
    const auto pixels = image.bytes(layout::kPicturePixels, layout::kPicturePixelCount);
    const auto palette = image.bytes(layout::kPicturePalette, layout::kPaletteSize);
    auto level = [&](size_t i) { return uint32_t{palette[i]} << 2 | palette[i] >> 4; };
    int rows = 0;
    for (size_t y = 0; y < 200; ++y) {
        bool same = true;
        for (size_t i = y * 320; i < y * 320 + 320 && same; ++i) {
            const uint8_t e = pixels[i];
            const uint32_t colour = level(3 * e) << 16 | level(3 * e + 1) << 8 | level(3 * e + 2);
            same = f.indices[i] == e && (e >= 245 && e <= 252 ? true : f.pixels[i] == colour);
        }
        rows += same;
    }
    return rows;
}

// The picture of refresh `index`, from a run of its own.
pc::Frame pictureOfRefresh(const intro::IntroImage& image, uint64_t index) {
    struct Keep : host::SessionObserver {
        uint64_t want;
        std::optional<pc::Frame> frame;
        void onPicture(const host::Picture& p) override {
            if (p.refresh == want) frame = p.frame;
        }
    } keep;
    keep.want = index;
    host::Session session(image, host::defaultDosScreen());
    session.addObserver(keep, {.pictures = true, .sound = false});
    while (!keep.frame && session.now() < host::kPosterSearchNs)
        session.runUntil(session.now() + kSecond / 10);
    EXPECT_TRUE(keep.frame) << "refresh " << index;
    return keep.frame.value_or(pc::Frame{});
}

// The poster shows the whole picture (the band has no text yet when an
// opening ends), and the refresh before it does not.
void expectFirstWholePicture(const intro::IntroImage& image) {
    const host::PosterPicture poster = host::posterPicture(image);
    EXPECT_EQ(poster.found, PosterFound::AfterOpening);
    EXPECT_EQ(rowsShowingPicture(poster.picture.frame, image), 200);
    ASSERT_GT(poster.picture.refresh, 0u);
    EXPECT_LT(rowsShowingPicture(pictureOfRefresh(image, poster.picture.refresh - 1), image), 200);
}

// The built-in image's band stands at row 80. The inward wipes end inside the
// band's rows, where a search that only looked outside them would stop early;
// the fade-in ends with every row in place and only the colours wrong.
TEST(PosterPicture, IsTheFirstWholePictureAfterEveryOpening) {
    for (uint8_t transition = 0; transition <= layout::kLastShowTransition; ++transition) {
        SCOPED_TRACE("opening transition " + std::to_string(transition));
        intro::IntroImage image = intro::makeDefaultImage();
        layout::kShowTransition.set(image, transition);
        expectFirstWholePicture(image);
    }
}

TEST(PosterPicture, ShowcaseIsItsPictureAfterTheOpening) {
    expectFirstWholePicture(host::loadImageFile(INTRO_BINARY_DIR "/examples/showcase.img"));
}

// Opened through the closing fade, the picture stays black: no refresh shows
// it, and the poster is the last graphics picture of the search.
TEST(PosterPicture, FallsBackToTheLastPictureWhenNoneMatches) {
    intro::IntroImage image = intro::makeDefaultImage();
    layout::kShowTransition.set(image, layout::kClosingFade);
    const host::PosterPicture poster = host::posterPicture(image);
    EXPECT_EQ(poster.found, PosterFound::LastPicture);
    EXPECT_FALSE(poster.picture.frame.textMode);
    EXPECT_GT(poster.picture.timeNs, host::kPosterSearchNs - kSecond / 10);
}

}  // namespace
