// A scripted intro played by the binary: text in a row gradient on a bouncing
// band, inside a clip window and behind a mask colour, over a known picture,
// with a two-note song. Frames and sound are checked against what the rules of
// the scroller and the music player make of it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "e2e/e2e_support.h"
#include "host/files/image_files.h"
#include "image/default_image.h"
#include "image/layout.h"
#include "support/png_read.h"

namespace {

using namespace e2e;
using namespace intro::layout;

constexpr int kWidth = 320;
constexpr uint8_t kBackground = 1;
constexpr uint8_t kMasked = 2;
constexpr int kMaskFirst = 100, kMaskEnd = 140;  // picture columns in the mask colour
constexpr int kClipLeft = 40, kClipRight = 280;
constexpr uint8_t kGradientStart = 16;
// Slot 2 (8 x 16) is centred with glyphOffset 8: band rows 9 to 24, which take
// colour-cell rows 8 to 23 of the row gradient.
constexpr int kFirstGlyphBandRow = 9;
constexpr int kGlyphRows = 16;

uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) {
    const auto level = [](uint8_t v) { return uint32_t((v << 2) | (v >> 4)); };
    return level(r) << 16 | level(g) << 8 | level(b);
}

// The palette triple of the picture for colour c.
uint32_t paletteColour(const intro::IntroImage& image, uint8_t c) {
    const size_t at = kPicturePalette + 3 * c;
    return rgb(image.u8(at), image.u8(at + 1), image.u8(at + 2));
}

intro::IntroImage scriptedImage() {
    intro::IntroImage image = intro::makeDefaultImage();
    kEntryEffect.set(image, 0);
    kShowTransition.set(image, 0);
    kExitTransition.set(image, 0);

    for (size_t c = 0; c < 256; ++c) {
        const size_t at = kPicturePalette + 3 * c;
        image.setU8(at, 0), image.setU8(at + 1, 0), image.setU8(at + 2, 0);
    }
    image.setU8(kPicturePalette + 3 * kBackground + 2, 40);
    image.setU8(kPicturePalette + 3 * kMasked + 1, 50);
    for (uint8_t k = 0; k < 32; ++k) {
        const size_t at = kPicturePalette + 3 * (kGradientStart + k);
        image.setU8(at, static_cast<uint8_t>(2 * k + 1));
        image.setU8(at + 1, static_cast<uint8_t>(63 - 2 * k));
        image.setU8(at + 2, 12);
    }
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setU8(kPicturePixels + kWidth * y + x,
                        x >= kMaskFirst && x < kMaskEnd ? kMasked : kBackground);

    // A full block (DBh) over and over: every glyph pixel set.
    std::string script = "[M 1][Tw 0][Tf 2][Tl 40][Tr 280][Tm 2,300,300,300,300,300,300,300]"
                         "[Ti 1,16]";
    script += std::string(200, '\xDB');
    script += "[END]";
    std::copy(script.begin(), script.end(), image.bytes(kScriptText, script.size()).begin());

    // A4 for twenty ticks, then E5 for twenty, both sounding their whole length.
    kSongNoteCount.set(image, 2);
    image.setU8(kNoteEvents + 0, 3);
    image.setU8(kNoteEvents + 1, 0xA0);
    image.setU16(kNoteEvents + 2, 20 * 48);
    image.setU8(kNoteEvents + 4, 4);
    image.setU8(kNoteEvents + 5, 0x50);
    image.setU16(kNoteEvents + 6, 20 * 48);
    return image;
}

class ScriptedIntro : public IntroplayTest {
protected:
    void SetUp() override {
        IntroplayTest::SetUp();
        image_ = scriptedImage();
        host::saveImageFile(image_, path("scripted.img"));
    }
    intro::IntroImage image_;
};

// The screen row of band row 0, found from the first glyph row in a column
// that shows text; nothing when no text is found.
std::optional<int> bandTop(const test_png::Picture& shot, uint32_t firstGlyphColour) {
    for (int y = 0; y < 200; ++y)
        if (shot.pixels[kWidth * y + 200] == firstGlyphColour) return y - kFirstGlyphBandRow;
    return std::nullopt;
}

TEST_F(ScriptedIntro, TextInARowGradientTravelsOnTheBandInsideTheClipWindowAndBehindTheMask) {
    // Two screenshots one refresh apart (a refresh is 1 / 70.086 s).
    const Result r = run("scripted.img --headless --until 4 --screenshot 2.5:a.png "
                         "--screenshot 2.5143:b.png");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto a = test_png::readPng(path("a.png").string());
    const auto b = test_png::readPng(path("b.png").string());
    ASSERT_TRUE(a.ok && b.ok);

    const uint32_t background = paletteColour(image_, kBackground);
    const uint32_t masked = paletteColour(image_, kMasked);
    const uint32_t firstGlyphColour =
        paletteColour(image_, kGradientStart + kFirstGlyphBandRow - 1);
    const auto topA = bandTop(a, firstGlyphColour);
    const auto topB = bandTop(b, firstGlyphColour);
    ASSERT_TRUE(topA && topB);
    // The band moves one row a frame, or stands for a frame when it turns.
    EXPECT_LE(std::abs(*topA - *topB), 1);
    EXPECT_GE(*topA, 1);
    EXPECT_LE(*topA, 164);

    for (int y = 0; y < 200; ++y) {
        const int bandRow = y - *topA;
        const bool glyphRow = bandRow >= kFirstGlyphBandRow && bandRow < kFirstGlyphBandRow + kGlyphRows;
        for (int x = 0; x < kWidth; ++x) {
            const bool maskColumn = x >= kMaskFirst && x < kMaskEnd;
            uint32_t expected = maskColumn ? masked : background;
            if (glyphRow && !maskColumn && x >= kClipLeft && x < kClipRight)
                expected = paletteColour(image_, static_cast<uint8_t>(kGradientStart + bandRow - 1));
            ASSERT_EQ(a.pixels[kWidth * y + x], expected) << "x=" << x << " y=" << y;
        }
    }
}

// The strongest frequency between lo and hi Hz in samples [from, to) of a
// 48 kHz 16-bit mono WAV body, to 0.05 Hz.
double dominantFrequency(const std::string& wav, double fromS, double toS, double lo, double hi) {
    const size_t first = static_cast<size_t>(fromS * 48000), last = static_cast<size_t>(toS * 48000);
    std::vector<double> x;
    for (size_t i = first; i < last; ++i) {
        const size_t at = 44 + 2 * i;
        x.push_back(static_cast<int16_t>(static_cast<uint8_t>(wav[at]) |
                                         static_cast<uint8_t>(wav[at + 1]) << 8));
    }
    const auto power = [&](double f) {
        double re = 0, im = 0;
        const double w = 2 * std::numbers::pi * f / 48000;
        for (size_t i = 0; i < x.size(); ++i) re += x[i] * std::cos(w * double(i)), im += x[i] * std::sin(w * double(i));
        return re * re + im * im;
    };
    double best = lo, bestPower = -1;
    for (double f = lo; f <= hi; f += 1.0)
        if (const double p = power(f); p > bestPower) best = f, bestPower = p;
    for (double f = best - 1; f <= best + 1; f += 0.05)
        if (const double p = power(f); p > bestPower) best = f, bestPower = p;
    return best;
}

TEST_F(ScriptedIntro, TheSongPlaysItsTwoNotesInTurn) {
    const Result r = run("scripted.img --headless --until 4.6 --wav s.wav");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string wav = slurp(path("s.wav"));
    ASSERT_GE(wav.size(), 44u + 2u * 48000u * 4u);
    // A note of twenty ticks lasts 1.099 s; the song starts on the first tick
    // after the first frame. A4: divisor 2,711; E5: 658 Hz, divisor 1,813.
    EXPECT_NEAR(dominantFrequency(wav, 0.3, 0.8, 300, 900), 1193180.0 / 2711, 0.15);
    EXPECT_NEAR(dominantFrequency(wav, 1.5, 2.0, 300, 900), 1193180.0 / 1813, 0.15);
    EXPECT_NEAR(dominantFrequency(wav, 2.6, 3.1, 300, 900), 1193180.0 / 2711, 0.15);
}

}  // namespace
