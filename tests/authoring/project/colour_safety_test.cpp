// The picture and the intro's effects keep to their own palette entries: a
// reduced picture keeps clear of the entries the script, the cycling and
// the [palette] table use; where an indexed picture shares them, build and
// check say so with the line that set the effect.
#include <gtest/gtest.h>

#include <set>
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

// The built-in picture as an indexed PNG: its pixels use entries 56 to 255,
// its running lights 245 to 252 among them.
std::vector<uint8_t> builtInPng(uint8_t entryZeroRed = 0) {
    IntroImage image = makeDefaultImage();
    image.setU8(kPicturePalette, entryZeroRed);
    return pictureToPng(image);
}

TEST_F(Project, AnIndexedPictureThatSharesEntriesWithTheEffectsGetsNotes) {
    write("picture.png", builtInPng());
    write("script.txt",
          "[Ti 4,100]Hello [Tc 15]world[Tg 2,1,2,3,4,5,6,7,60] [Cc 3,120,130,0,2]x\n");
    struct Case {
        std::string manifest;
        int status;
        std::vector<std::string> notes;  // after the directory
    };
    const std::string head = "script = \"script.txt\"\npicture = \"picture.png\"\n";
    const std::string hint = " (list them in picture.reserved if that is meant)";
    const std::string pic = path("picture.png");
    const std::string ti =
        "script.txt: line 1, column 1: note: Ti 4,100 draws text in entries 100 to 138, which "
        "also colour 8,315 pixels of " +
        pic + ": there the text takes the picture's colours" + hint;
    const std::string tg =
        "script.txt: line 1, column 29: note: Tg 2,1,2,3,4,5,6,7,60 draws text in entries 1 to 7 "
        "and 60, which also colour 670 pixels of " +
        pic + ": there the text takes the picture's colours" + hint;
    const std::string cc =
        "script.txt: line 1, column 53: note: Cc 3,120,130,0,2 sets cycling slot 3, which turns "
        "entries 120 to 130, which also colour 986 pixels of " +
        pic + ": they will flash as it turns" + hint;
    const std::vector<Case> cases = {
        {head,
         0,
         {"manifest.toml: note: cycling slot 0 turns entries 245 to 252, which also colour 1,196 "
          "pixels of " +
              pic + ": they will flash as it turns" + hint,
          ti, tg, cc}},
        // A cycling slot and a [palette] ramp of the manifest name their lines.
        {head + "[[cycle]]\nslot = 0\nfirst = 240\nlast = 247\n[palette]\n200-203 = [[0, 0, 0], "
                "[63, 63, 63]]\n",
         0,
         {"manifest.toml: line 3, column 1: note: cycling slot 0 turns entries 240 to 247, which "
          "also colour 462 "
          "pixels of " +
              pic + ": they will flash as it turns" + hint,
          ti, tg, cc,
          "manifest.toml: line 8, column 1: note: palette entries 200 to 203 replace colours that "
          "579 pixels of " +
              pic + " use" + hint}},
        // Entries shared on purpose are said so once, in the manifest; the
        // ranges may overlap.
        {"script = \"script.txt\"\n[picture]\nfile = \"picture.png\"\n"
         "reserved = [[1, 7], [60], [100, 138], [120, 130], [245, 252]]\n",
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest);
        CommandRun run;
        build(c.manifest, &run);
        EXPECT_EQ(run.status, c.status) << run.err;
        std::vector<std::string> want;
        for (const std::string& n : c.notes) want.push_back(n.starts_with("/") ? n : path(n));
        EXPECT_EQ(linesOf(run.err), want);
        // check says the same, and finds nothing.
        const CommandRun check = introbuild({"check", path("manifest.toml")});
        EXPECT_EQ(check.status, 0);
        std::vector<std::string> checked = linesOf(check.out);
        ASSERT_FALSE(checked.empty());
        EXPECT_TRUE(checked.back().starts_with(path("manifest.toml") + ": no findings")) << checked.back();
        checked.pop_back();
        EXPECT_EQ(checked, want);
    }
}

TEST_F(Project, AnIndexedPictureWhoseEntryZeroIsNotBlackGetsANote) {
    write("picture.png", builtInPng(40));
    CommandRun run;
    build("[picture]\nfile = \"picture.png\"\nreserved = [[245, 252]]\n", &run);
    EXPECT_EQ(run.err, path("picture.png") +
                           ": note: entry 0 of its palette is [40, 0, 0], not black: the screen "
                           "shows it before the "
                           "picture opens and as the exit wipes clear it ([palette] 0 = [0, 0, 0] "
                           "makes it black)\n");
    build("[picture]\nfile = \"picture.png\"\nreserved = [[245, 252]]\n[palette]\n0 = [0, 0, 0]\n",
          &run);
    EXPECT_EQ(run.err, "");
}

// A photo is reduced to the entries the effects leave: entry 0 black, the
// script's text colours and the cycling range keep the built-in palette's
// colours and no pixel, a [palette] entry its own colour. With
// auto_reserve = false the picture takes every entry, and the notes say
// where it meets the effects.
TEST_F(Project, APhotoKeepsClearOfTheEffectsEntries) {
    write("photo.jpg", test_pictures::jpeg(test_pictures::photo(800, 600), 800, 600));
    write("script.txt", "[Ti 1,16]Hello [Tc 15]world [Pc 9,63,0,0]\n");
    const std::string manifest =
        "script = \"script.txt\"\n[palette]\n30 = \"#ff0000\"\n[picture]\nfile = \"photo.jpg\"\n";
    CommandRun run;
    const auto image = build(manifest, &run);
    ASSERT_TRUE(image.has_value()) << run.err;
    // Slot 0 still turns the built-in lights' entries, which the photo
    // left alone: nothing shows it turning, and a note says so.
    EXPECT_EQ(run.err,
              path("photo.jpg") +
                  ": note: the picture is 800 x 600, the screen 320 x 200: it fills the 4:3 "
                  "screen\n" +
                  path("manifest.toml") +
                  ": note: cycling slot 0 turns entries 245 to 252, which no pixel of " + path("photo.jpg") +
                  " and no text colour uses: it shows nothing (give it a region of the picture to animate: "
                  "[[cycle]] region, mask, hue or lightness)\n");
    std::set<unsigned> used;
    for (size_t p = 0; p < kPictureWidth * kPictureHeight; ++p)
        used.insert(image->u8(kPicturePixels + p));
    for (const unsigned e : {0u, 9u, 15u, 16u, 30u, 47u, 245u, 252u})
        EXPECT_EQ(used.count(e), 0u) << e;
    EXPECT_GT(used.size(), 180u);
    const IntroImage builtIn = makeDefaultImage();
    for (const unsigned e : {9u, 15u, 16u, 47u, 245u, 252u})
        for (size_t c = 0; c < 3; ++c)
            EXPECT_EQ(image->u8(kPicturePalette + 3 * e + c),
                      builtIn.u8(kPicturePalette + 3 * e + c))
                << e;
    for (size_t c = 0; c < 3; ++c) EXPECT_EQ(image->u8(kPicturePalette + c), 0);
    EXPECT_EQ(image->u8(kPicturePalette + 90), 63);
    EXPECT_EQ(image->u8(kPicturePalette + 91), 0);
    // Entry 0, 9, 15, 16 to 47 (30 among them) and 245 to 252 are held.
    EXPECT_EQ(linesOf(run.out).back(),
              path("out.img") + ": palette " + std::to_string(used.size()) +
                  " used by the picture, 43 reserved, " + std::to_string(256 - 43 - used.size()) +
                  " free; script 46 of 7,000 bytes; song 0 of 2,491 notes; fonts: ROM only (4 "
                  "custom slots free)");

    build(manifest + "auto_reserve = false\n", &run);
    const std::vector<std::string> notes = linesOf(run.err);
    ASSERT_EQ(notes.size(), 6u) << run.err;
    EXPECT_NE(
        notes[2].find("script.txt: line 1, column 1: note: Ti 1,16 draws text in entries 16 to 47"),
        std::string::npos);
    EXPECT_NE(notes[3].find("script.txt: line 1, column 16: note: Tc 15 draws text in entry 15"),
              std::string::npos);
    EXPECT_NE(notes[1].find("manifest.toml: note: cycling slot 0 turns entries 245 to 252"),
              std::string::npos);
    EXPECT_NE(
        notes[4].find("manifest.toml: line 3, column 1: note: palette entry 30 replaces colours"),
        std::string::npos);
    EXPECT_NE(notes[5].find("not black: the screen shows it before the picture opens"),
              std::string::npos);
}

}  // namespace
}  // namespace intro::authoring
