// The planes drawn straight from the display's pixels are those of
// converting the sharp scaler's RGB picture, to within a level.
#include "host/picture/yuv_scaler.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/files/image_files.h"
#include "host/record/decoded_media.h"
#include "host/record/recorded_run.h"
#include "host/run/session.h"
#include "host/run/text_screen.h"

namespace {

// Only the size and the RGB pixels are set. The indices stay as a new Frame has them, so the
// scaler has to work from the colours.
pc::Frame frameOf(const std::vector<uint32_t>& rgb, host::Size size) {
    pc::Frame f;
    f.width = size.width;
    f.height = size.height;
    f.pixels = rgb;
    return f;
}

// Lays the three planes end to end in one buffer, luma first, the order in which the result is
// compared with toYuv420's. Each chroma plane is a quarter of the luma, which needs an even width
// and height: 322x242 gives 77924 luma bytes and two planes of 161x121 = 19481. The buffer starts
// zeroed on every call.
std::vector<uint8_t> drawPlanes(host::YuvScaler& scaler, const pc::Frame& frame, host::Size to,
                                bool all) {
    scaler.prepare({frame.width, frame.height}, to);
    const size_t luma = size_t(to.width) * to.height, chroma = luma / 4;
    std::vector<uint8_t> out(luma + 2 * chroma);
    host::YuvScaler::Planes p{
        out.data(),  to.width, out.data() + luma, to.width / 2, out.data() + luma + chroma,
        to.width / 2};
    scaler.draw(frame, p, all);
    return out;
}

TEST(YuvScalerTest, ThePlanesAreTheScaledPictureConverted) {
    // The graphics screen and the text screen of the showcase.
    const intro::IntroImage image = host::loadImageFile(INTRO_BINARY_DIR "/examples/showcase.img");
    host::Session session(image, host::defaultDosScreen());
    session.setFrontEndWants({true, false});
    session.runUntil(500'000'000);
    const pc::Frame text = session.latestPicture()->frame;
    session.runUntil(6'000'000'000);
    const pc::Frame graphics = session.latestPicture()->frame;
    ASSERT_EQ(text.width, 720);
    ASSERT_EQ(graphics.width, 320);

    for (const pc::Frame* f : {&graphics, &text}) {
        // The sizes enlarge and shrink, mostly by ratios that are not whole: 1440 is 4.5 times
        // 320, and 64 is less than a tenth of 720.
        for (const host::Size to : {host::Size{1440, 1080}, host::Size{640, 480},
                                    host::Size{322, 242}, host::Size{64, 48}}) {
            SCOPED_TRACE(std::to_string(f->width) + " to " + std::to_string(to.width));
            host::YuvScaler scaler;
            // From the indexed form where there is one, and from the pixels.
            const auto planes = drawPlanes(scaler, *f, to, true);
            host::YuvScaler plain;
            EXPECT_EQ(planes,
                      drawPlanes(plain, frameOf(f->pixels, {f->width, f->height}), to, true));
            host::IndexedPicture picture;
            host::indexFrame(*f, picture);
            const auto reference = record_test::toYuv420(
                record_test::sharpScaled(picture, to.width, to.height), to.width, to.height);
            ASSERT_EQ(planes.size(), reference.size());
            int worst = 0;
            for (size_t i = 0; i < planes.size(); ++i)
                worst = std::max(worst, std::abs(int(planes[i]) - int(reference[i])));
            // The two limits work together: this one catches a single bad byte, the next an error
            // spread over the picture. With the usual peak of 255, being off by one everywhere
            // gives about 48 dB and fails.
            EXPECT_LE(worst, 2);
            EXPECT_GE(record_test::psnr(reference, planes), 50.0);
        }
    }
}

// Drawing only the rows that changed gives what drawing all of them gives.
TEST(YuvScalerTest, OnlyTheChangedRowsAreDrawnAgain) {
    std::vector<uint32_t> a(320 * 200), b;
    // The odd multiplier makes all 64000 values differ in their low 24 bits, so no two rows are
    // alike.
    for (size_t i = 0; i < a.size(); ++i) a[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    b = a;
    for (size_t x = 0; x < 320; ++x) b[77 * 320 + x] ^= 0x808080, b[199 * 320 + x] = 0;
    host::YuvScaler scaler, whole;
    // Called for its prepare(); the buffer it returns is dropped. The draw into `out` below puts
    // a's whole picture there, which the partial draw then relies on for the rows it leaves alone.
    drawPlanes(scaler, frameOf(a, {320, 200}), {1440, 1080}, true);
    const host::Size to{1440, 1080};
    const size_t luma = size_t(to.width) * to.height, chroma = luma / 4;
    std::vector<uint8_t> out(luma + 2 * chroma);
    host::YuvScaler::Planes p{
        out.data(),  to.width, out.data() + luma, to.width / 2, out.data() + luma + chroma,
        to.width / 2};
    scaler.draw(frameOf(a, {320, 200}), p, true);
    const auto rows = scaler.draw(frameOf(b, {320, 200}), p, false);
    // Source row 77 begins at 415.8 in the output, so drawing starts at row 415. The end is
    // exclusive, and one range spans both changed rows.
    EXPECT_EQ(rows.first, 77 * 1080 / 200);
    EXPECT_EQ(rows.end, 1080);
    EXPECT_EQ(out, drawPlanes(whole, frameOf(b, {320, 200}), to, true));
}

}  // namespace
