// The band's backdrop: the rows the band can cover are darkened, or tinted
// toward a colour, in the picture as built, and no other row changes; a
// picture that keeps its palette keeps it, its pixels there taking darker
// entries of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/project/picture.h"
#include "image/default_image.h"
#include "image/layout.h"
#include "support/introbuild_project.h"
#include "support/test_pictures.h"

namespace intro::authoring {
namespace {

using namespace layout;

// The mean of each colour level over rows first up to end, as the DAC shows them.
std::array<double, 3> meanColour(const IntroImage& image, size_t first, size_t end) {
    // Sums are kept as doubles, one for each of the three colour components, so the mean keeps
    // fractions of a level that the tolerances below depend on.
    std::array<double, 3> sum{};
    for (size_t p = first * kPictureWidth; p < end * kPictureWidth; ++p) {
        // A pixel byte is an index into the palette, where each entry takes three consecutive
        // bytes. Averaging looked-up levels rather than indices lets two pictures with different
        // palettes be compared.
        const unsigned e = image.u8(kPicturePixels + p);
        for (size_t c = 0; c < 3; ++c) sum[c] += image.u8(kPicturePalette + 3 * e + c);
    }
    // The divisor is the pixel count of the half-open row range, so end must be greater than
    // first; an empty range would divide zero by zero and give NaN.
    for (double& s : sum) s /= double((end - first) * kPictureWidth);
    return sum;
}

// A build without backdrop keys serves as the baseline, and each case then adds its keys to the
// same project, so any difference in the means comes from the backdrop alone.
TEST_F(Project, TheBackdropDarkensOrTintsTheBandsRowsOfAPhoto) {
    write("photo.jpg", test_pictures::jpeg(test_pictures::photo(800, 600), 800, 600));
    const std::string head = "picture = \"photo.jpg\"\n[band]\ny = 100\n";
    const auto plain = build(head);
    ASSERT_TRUE(plain);
    struct Case {
        std::string keys;
        std::array<double, 3> toward;  // 6-bit levels
        double amount;
    };
    const Case cases[] = {
        {"backdrop = 0.6\n", {0, 0, 0}, 0.6},
        {"backdrop = 0.5\nbackdrop_colour = \"#0000ff\"\n", {0, 0, 63}, 0.5},
        {"backdrop_colour = [63, 0, 0]\n", {63, 0, 0}, 0.5},  // half way unless told
    };
    for (const Case& c : cases) {
        CommandRun run;
        const auto image = build(head + c.keys, &run);
        ASSERT_TRUE(image) << run.err;
        // The cast truncates, so a new case needs an amount whose product with 100 does not land
        // just under a whole number: 0.29 would print as 28.
        EXPECT_NE(run.err.find(": note: the band's backdrop blends rows 100 to 134 of " + path("photo.jpg") + " " +
                               std::to_string(int(c.amount * 100)) + "% toward"),
                  std::string::npos)
            << run.err;
        // The note names its last row inclusively, while meanColour stops before end, hence 134
        // there and 135 here.
        const auto before = meanColour(*plain, 100, 135), after = meanColour(*image, 100, 135);
        // A linear blend moves the mean by the same fraction as each pixel: a blue mean of 40
        // taken half way toward 63 should come out near 51.5. The tolerance is in 6-bit levels.
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(after[k], before[k] + c.amount * (c.toward[k] - before[k]), 1.5) << c.keys << " level " << k;
        // The rows above and below keep the photo's colours.
        for (const auto& [first, end] : {std::pair<size_t, size_t>{0, 99}, {136, 200}}) {
            const auto a = meanColour(*plain, first, end), b = meanColour(*image, first, end);
            for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 0.6) << c.keys << " rows " << first;
        }
    }
}

TEST_F(Project, TheBackdropCoversTheRowsTheBandCanReach) {
    struct Case {
        std::string band, script;
        std::string rows;
    };
    // The band is 35 rows high, so the last row is the lowest start plus 34. Moving down between
    // 20 and 100 gives 20 to 134, whatever y says. In the script case, 90 passes the configured
    // bottom of 60, so the range ends at 124 instead of 94. A start of 165 just reaches the last
    // row, 199.
    const Case cases[] = {
        {"y = 150\n", "", "rows 150 to 184"},
        {"y = 40\nmotion = \"down\"\ntop = 20\nbottom = 100\n", "", "rows 20 to 134"},
        {"y = 40\ntop = 30\nbottom = 60\n", "Hi [Tw 0]there[Tb 90]\n", "rows 30 to 124"},  // the script moves it
        {"y = 165\n", "", "rows 165 to 199"},
    };
    for (const Case& c : cases) {
        // Written even when empty, because every build names this file and would otherwise read
        // the script left by the preceding case.
        write("script.txt", c.script);
        CommandRun run;
        ASSERT_TRUE(build("script = \"script.txt\"\n[band]\nbackdrop = 0.5\n" + c.band, &run)) << run.err;
        EXPECT_NE(run.err.find("backdrop blends " + c.rows + " of the built-in picture"), std::string::npos)
            << c.band << run.err;
    }
}

TEST_F(Project, APictureThatKeepsItsPaletteTakesDarkerEntriesOfItsOwn) {
    const IntroImage builtIn = makeDefaultImage();
    write("picture.png", pictureToPng(builtIn));
    CommandRun run;
    const auto image = build("picture = \"picture.png\"\n[band]\ny = 120\nbackdrop = 0.7\n", &run);
    ASSERT_TRUE(image) << run.err;
    // All 256 entries of three bytes must match, so the darkening can only come from pixels
    // choosing other entries.
    EXPECT_TRUE(std::equal(builtIn.blocks.begin() + long(kPicturePalette), builtIn.blocks.begin() + long(kPicturePalette + 768),
                           image->blocks.begin() + long(kPicturePalette)));
    size_t changed = 0;
    for (size_t p = 0; p < kPictureWidth * kPictureHeight; ++p) {
        const unsigned was = builtIn.u8(kPicturePixels + p), is = image->u8(kPicturePixels + p);
        const size_t y = p / kPictureWidth;
        // Indices 245 to 252 are exempt even inside the band's rows 120 to 154, and must come
        // through unchanged.
        if (y < 120 || y >= 155 || (was >= 245 && was <= 252)) {
            ASSERT_EQ(is, was) << p;  // other rows, and the running lights, stay
            continue;
        }
        changed += is != was;
    }
    // More than half of the band's 11200 pixels, 5600, must change. Not all can be required to, as
    // the exempt indices inside the band stay put.
    EXPECT_GT(changed, 35u * 320 / 2);
    // An exact 0.7 blend toward black would leave 0.3 of the blue mean; the looser 0.6 leaves room
    // for the limited choice of existing entries and for the exempt pixels.
    EXPECT_LT(meanColour(*image, 120, 155)[2], 0.6 * meanColour(builtIn, 120, 155)[2]);
}

TEST_F(Project, ABackdropItCannotUseIsRefusedAtItsLine) {
    for (const auto& [keys, says] : std::vector<std::pair<std::string, std::string>>{
             {"backdrop = 1.5\n", "line 2, column 12: 'band.backdrop' is a strength from 0 (none) to 1"},
             {"backdrop = true\n", "'band.backdrop' is a strength"},
             {"backdrop_colour = \"red\"\n", "line 2, column 19: "},
             {"backdrop_colour = [64, 0, 0]\n", "'band.backdrop_colour' levels are 6-bit"},
         }) {
        CommandRun run;
        EXPECT_FALSE(build("[band]\n" + keys, &run));
        EXPECT_EQ(run.status, 2);
        // Exactly one line of output is required, so a refusal must not bring follow-on errors or
        // notes with it.
        ASSERT_EQ(linesOf(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace intro::authoring
