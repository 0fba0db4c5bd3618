// A [[cycle]] that names a region of the picture: its pixels, and only
// they, take a ramp of entries of their own that the slot turns, ordered
// along it; notes say what each ramp took; keys it cannot use are refused
// at their line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "authoring/picture/ramps.h"
#include "authoring/project/picture.h"
#include "image/default_image.h"
#include "image/layout.h"
#include "support/introbuild_project.h"
#include "support/test_pictures.h"

namespace intro::authoring {
namespace {

using namespace layout;
using test_pictures::Colour;

// 640 x 480 (4:3, so screen row y shows rows 2.4 y): four bands of 120
// rows, each shaded left to right: reds, greens, blues, light greys. On
// the screen they are rows 0-49, 50-99, 100-149 and 150-199.
std::vector<uint8_t> stripes() {
    const auto rgb = test_pictures::painted(640, 480, [](size_t x, size_t y) {
        const auto t = static_cast<uint8_t>(x * 100 / 640);
        switch (y / 120) {
            case 0: return Colour{uint8_t(150 + t), 20, 30};
            case 1: return Colour{40, uint8_t(120 + t), 60};
            case 2: return Colour{30, 60, uint8_t(140 + t)};
            default: return Colour{uint8_t(150 + t), uint8_t(150 + t), uint8_t(150 + t)};
        }
    });
    return test_pictures::png(rgb, 640, 480);
}

struct Area {
    size_t x0, y0, x1, y1;
    bool holds(size_t x, size_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

class CycleRegion : public Project {
   protected:
    void SetUp() override {
        Project::SetUp();
        write("photo.png", stripes());
    }
    std::string head() const { return "[picture]\nfile = \"photo.png\"\n\n[[cycle]]\nslot = 3\n"; }
    static bool inSlot(const IntroImage& image, unsigned slot, size_t p) {
        const unsigned e = image.u8(kPicturePixels + p);
        return e >= kCycleFirst.get(image, slot) && e <= kCycleLast.get(image, slot);
    }
};

TEST_F(CycleRegion, EachWayOfNamingARegionTakesItsPixelsAndNoOthers) {
    struct Case {
        std::string keys;
        Area expected;  // in screen pixels; a row at each band's edge blends and is not judged
    };
    const Case cases[] = {
        {"region = [0, 100, 160, 150]\n", {0, 100, 160, 150}},
        {"hue = [90, 150]\n", {0, 50, 320, 100}},
        {"hue = [330, 30]\n", {0, 0, 320, 50}},  // through red at 0
        {"lightness = [0.55, 1.0]\n", {0, 150, 320, 200}},
        {"hue = [200, 260]\nregion = [160, 0, 320, 200]\n", {160, 100, 320, 150}},
    };
    for (const Case& c : cases) {
        CommandRun run;
        const auto image = build(head() + c.keys, &run);
        ASSERT_TRUE(image) << c.keys << run.err;
        EXPECT_EQ(kCycleDirection.get(*image, 3), 0) << c.keys;  // a region's slot turns up unless told
        size_t inside = 0, taken = 0, judged = 0;
        for (size_t y = 0; y < kPictureHeight; ++y) {
            if (y % 50 == 0 || y % 50 == 49) continue;
            for (size_t x = 0; x < kPictureWidth; ++x) {
                const bool expected = c.expected.holds(x, y);
                const bool ramp = inSlot(*image, 3, y * kPictureWidth + x);
                ASSERT_TRUE(expected || !ramp) << c.keys << " takes " << x << "," << y;
                judged += expected;
                taken += expected && ramp;
                inside += ramp;
            }
        }
        EXPECT_EQ(taken, judged) << c.keys;
        EXPECT_GT(inside, 0u);
        // No other pixel uses the ramp's entries, nor a ramp pixel another.
        for (size_t p = 0; p < kPictureWidth * kPictureHeight; ++p) {
            const size_t y = p / kPictureWidth;
            if (y % 50 == 0 || y % 50 == 49) continue;
            ASSERT_EQ(inSlot(*image, 3, p), c.expected.holds(p % kPictureWidth, y)) << c.keys << " " << p;
        }
    }
}

TEST_F(CycleRegion, TheRampRunsDarkToLightOrByHueOverEntriesTheEffectsLeave) {
    write("script.txt", "[Ti 1,200]Hello\n");  // text in 200 to 232
    CommandRun run;
    // Slot 5 first: a pixel goes to the first cycle that names it.
    const auto image = build("script = \"script.txt\"\n[picture]\nfile = \"photo.png\"\n\n[[cycle]]\nslot = 5\n"
                             "hue = [90, 150]\norder = \"hue\"\ncolours = 8\n\n[[cycle]]\nslot = 3\n"
                             "region = [0, 0, 320, 200]\ncolours = 24\n",
                             &run);
    ASSERT_TRUE(image) << run.err;
    // The highest free runs, around slot 0's 245 to 252 and the text's:
    // 24 below the text, then 8 between it and slot 0.
    EXPECT_EQ(kCycleFirst.get(*image, 3), 176);
    EXPECT_EQ(kCycleLast.get(*image, 3), 199);
    EXPECT_EQ(kCycleFirst.get(*image, 5), 237);
    EXPECT_EQ(kCycleLast.get(*image, 5), 244);
    const auto colour = [&](unsigned e) {
        return std::array<uint8_t, 3>{uint8_t(image->u8(kPicturePalette + 3 * e) << 2),
                                      uint8_t(image->u8(kPicturePalette + 3 * e + 1) << 2),
                                      uint8_t(image->u8(kPicturePalette + 3 * e + 2) << 2)};
    };
    const auto luma = [&](unsigned e) {
        const auto c = colour(e);
        return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    };
    for (unsigned e = 176; e < 199; ++e) EXPECT_LE(luma(e), luma(e + 1)) << e;
    EXPECT_LT(luma(176) + 60, luma(199));
    for (unsigned e = 237; e < 244; ++e) {
        const auto a = colour(e), b = colour(e + 1);
        EXPECT_LE(hueOf(a[0], a[1], a[2]).value_or(-1), hueOf(b[0], b[1], b[2]).value_or(-1)) << e;
    }
    expectRoundTrip(*image, "extracted");  // the ramps are the picture's own entries then
    // Slot 3 took every pixel slot 5 did not: the rest has none.
    EXPECT_EQ(run.err.find("holds no pixel"), std::string::npos) << run.err;
    const std::vector<std::string> notes = linesOf(run.err);
    ASSERT_GE(notes.size(), 3u) << run.err;
    EXPECT_NE(run.err.find(": note: cycling slot 3 turns a ramp of 24 entries (176 to 199) over 48,000 pixels of "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(": note: cycling slot 5 turns a ramp of 8 entries (237 to 244) over 16,000 pixels of "),
              std::string::npos)
        << run.err;
}

TEST_F(CycleRegion, NotesSayWhatARampTookAndWhenItCannotShowMotion) {
    struct Case {
        std::string keys;
        std::string note;   // after "manifest.toml: line 4, column 1: note: cycling slot 3"
        uint8_t direction;  // of slot 3, as built
    };
    const std::string rest = " entries are left for the rest of the picture";
    const Case cases[] = {
        {"hue = [280, 300]\n",
         ": its region holds no pixel of " + path("photo.png") +
             ", so the slot is turned off and its entries go to the rest of the picture",
         2},
        {"region = [0, 0, 320, 20]\ncolours = 2\n",
         " turns a ramp of 2 entries (254 to 255) over 6,400 pixels of " + path("photo.png") + "; 245" + rest, 0},
        {"region = [0, 0, 320, 200]\nfirst = 100\nlast = 103\ndirection = \"down\"\n",
         " turns a ramp of 4 entries (100 to 103) over 64,000 pixels of " + path("photo.png") + "; 243" + rest, 1},
        {"region = [0, 0, 320, 200]\nlast = 103\ncolours = 4\n",
         " turns a ramp of 4 entries (100 to 103) over 64,000 pixels of " + path("photo.png") + "; 243" + rest, 0},
    };
    for (const Case& c : cases) {
        CommandRun run;
        const auto image = build(head() + c.keys, &run);
        ASSERT_TRUE(image) << run.err;
        const std::vector<std::string> notes = linesOf(run.err);
        ASSERT_GE(notes.size(), 2u) << run.err;
        EXPECT_EQ(notes[1], path("manifest.toml") + ": line 4, column 1: note: cycling slot 3" + c.note);
        EXPECT_EQ(kCycleDirection.get(*image, 3), c.direction) << c.keys;
    }
    // A ramp placed over the text's entries turns them too.
    {
        write("script.txt", "[Ti 1,16]Hello\n");
        CommandRun overText;
        ASSERT_TRUE(build("script = \"script.txt\"\n" + head() + "region = [0, 0, 320, 20]\nfirst = 40\nlast = 59\n",
                          &overText));
        EXPECT_NE(overText.err.find("manifest.toml: line 5, column 1: note: the ramp of cycle slot 3 takes entries 40 to "
                                    "47, which other effects also use"),
                  std::string::npos)
            << overText.err;
    }
    // Two entries hold two shades at most: too few to move.
    CommandRun run;
    build(head() + "region = [0, 0, 320, 20]\ncolours = 2\n", &run);
    EXPECT_NE(run.err.find("note: cycling slot 3: its ramp holds 2 shades, too few to show motion"), std::string::npos)
        << run.err;
    // check reports them as build does.
    const CommandRun checked = introbuild({"check", path("manifest.toml")});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_NE(checked.out.find("too few to show motion"), std::string::npos) << checked.out;
}

TEST_F(CycleRegion, AMaskIsFittedAsThePictureIs) {
    // 160 x 120: the same 4:3 as the photo, white over its left half's two
    // middle bands (screen columns 0-159, rows 50-149).
    const auto mask = test_pictures::painted(160, 120, [](size_t x, size_t y) {
        const bool white = x < 80 && y >= 30 && y < 90;
        return white ? Colour{255, 255, 255} : Colour{};
    });
    write("mask.png", test_pictures::png(mask, 160, 120));
    CommandRun run;
    const auto image = build(head() + "mask = \"mask.png\"\n", &run);
    ASSERT_TRUE(image) << run.err;
    for (size_t y = 0; y < kPictureHeight; ++y)
        for (size_t x = 0; x < kPictureWidth; ++x) {
            if (x == 159 || x == 160 || y % 50 <= 1 || y % 50 >= 48) continue;  // edges blend
            ASSERT_EQ(inSlot(*image, 3, y * kPictureWidth + x), x < 160 && y >= 50 && y < 150) << x << "," << y;
        }
}

TEST_F(CycleRegion, AnIndexedPictureKeepsItsPaletteAndTheNoteSaysWhy) {
    IntroImage source = makeDefaultImage();
    for (size_t p = 0; p < kPictureWidth * kPictureHeight; ++p)
        source.setU8(kPicturePixels + p, uint8_t(1 + (p % 320) / 20));
    write("photo.png", pictureToPng(source));
    CommandRun run;
    const auto image = build(head() + "region = [0, 0, 320, 200]\n", &run);
    ASSERT_TRUE(image) << run.err;
    EXPECT_NE(run.err.find(": note: cycling slot 3 turns entries 229 to 244, which no pixel of " + path("photo.png") +
                           " and no text colour uses: it shows nothing (an indexed picture of 320 x 200 keeps its "
                           "own palette: a region takes no ramp there)"),
              std::string::npos)
        << run.err;
}

TEST_F(CycleRegion, KeysItCannotUseAreRefusedAtTheirLine) {
    struct Case {
        std::string keys;
        std::string says;
    };
    const Case cases[] = {
        {"region = [10, 0, 10, 200]\n", "line 6, column 10: 'cycle.region' holds no pixel"},
        {"region = [0, 0, 321, 200]\n", "line 6, column 17: 'cycle.region' is [x0, y0, x1, y1]"},
        {"region = [0, 0, 320]\n", "'cycle.region' is [x0, y0, x1, y1]"},
        {"hue = [0, 400]\n", "'cycle.hue' is [low, high], numbers from 0 to 360 (degrees)"},
        {"lightness = [0.5, 1.5]\n", "'cycle.lightness' is [low, high], numbers from 0 to 1"},
        {"hue = [90, 150]\ncolours = 1\n", "'cycle.colours' is the ramp's number of entries, 2 to 255"},
        {"hue = [90, 150]\norder = \"random\"\n", "'cycle.order' is \"lightness\" (dark to light) or \"hue\""},
        {"colours = 8\n", "'cycle.colours' and 'cycle.order' shape the ramp of a region"},
        {"hue = [90, 150]\ncolours = 8\nfirst = 10\nlast = 20\n",
         "line 4, column 1: cycle slot 3 gives colours = 8 but first to last holds 11"},
        {"hue = [90, 150]\nfirst = 250\n", "the ramp of cycle slot 3 passes entry 255 (16 entries from 250)"},
        {"hue = [90, 150]\nlast = 10\n", "the ramp of cycle slot 3 would start below entry 0 (16 entries up to 10)"},
        {"hue = [90, 150]\ncolours = 255\n", "no run of 255 entries is left free for the ramp of cycle slot 3"},
        {"mask = \"water.png\"\n", "cycle.3.mask: "},
        {"mask = \"manifest.toml\"\n", "manifest.toml: not a PNG, JPEG, BMP, GIF or ILBM picture"},
        {"regoin = [0, 0, 1, 1]\n", "did you mean 'cycle.region'?"},
        {"hue = [90, 150]\n[[cycle]]\nslot = 3\nhue = [0, 30]\n", "cycle slot 3 names a region twice"},
    };
    for (const Case& c : cases) {
        CommandRun run;
        EXPECT_FALSE(build(head() + c.keys, &run)) << c.keys;
        EXPECT_EQ(run.status, 2) << c.keys << run.err;
        const std::vector<std::string> lines = linesOf(run.err);
        ASSERT_EQ(lines.size(), 1u) << c.keys << run.err;
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    }
}


// The starter project's slot 0 takes a photo's brightest pixels: a photo
// that has some shows them moving, one that has none gets no slot at all,
// never a slot that turns entries nothing shows.
TEST_F(Project, TheStarterWithAPhotoShowsMotionOrHasNoSlot) {
    struct Case {
        const char* photo;
        double brightest;  // of a level, 0 to 1
        bool moves;
    };
    for (const Case c : {Case{"bright", 1.0, true}, Case{"dark", 0.5, false}}) {
        fs::remove_all(dir_ / "p");
        ASSERT_EQ(introbuild({"new", path("p")}).status, 0);
        const auto rgb = test_pictures::painted(640, 480, [&](size_t x, size_t y) {
            const auto v = static_cast<uint8_t>(255 * c.brightest * double(x + y) / (640 + 480));
            return Colour{v, v, v};
        });
        write("p/picture.png", test_pictures::png(rgb, 640, 480));
        const CommandRun run = introbuild({"build", path("p/manifest.toml"), "-o", path("p.img")});
        ASSERT_EQ(run.status, 0) << run.err;
        const IntroImage image = loadImageFile(path("p.img"));
        size_t ramped = 0;
        for (size_t p = 0; p < kPictureWidth * kPictureHeight; ++p) {
            const unsigned e = image.u8(kPicturePixels + p);
            ramped += e >= 245 && e <= 252;
        }
        EXPECT_EQ(kCycleDirection.get(image, 0), c.moves ? 0 : 2) << c.photo;
        EXPECT_EQ(ramped > 1000, c.moves) << c.photo << " " << ramped;
        EXPECT_EQ(run.err.find("it shows nothing"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("its region holds no pixel") != std::string::npos, !c.moves) << run.err;
    }
}

}  // namespace
}  // namespace intro::authoring
