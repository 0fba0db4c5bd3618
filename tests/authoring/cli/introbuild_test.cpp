// introbuild's commands as a user runs them: manifests with every setting,
// build errors and findings, extraction that builds the same bytes again,
// new projects and standalone players.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/cli/commands.h"
#include "authoring/common/input_error.h"
#include "authoring/font/custom_font.h"
#include "authoring/project/manifest.h"
#include "authoring/project/picture.h"
#include "authoring/script/text.h"
#include "authoring/song/mml.h"
#include "authoring/song/mml_writer.h"
#include "authoring/song/note_list.h"
#include "host/files/appended_image.h"
#include "host/files/image_files.h"
#include "image/default_image.h"
#include "image/layout.h"
#include "support/input_error_of.h"
#include "support/introbuild_project.h"

namespace intro::authoring {
namespace {

namespace fs = std::filesystem;
using namespace layout;
using host::loadImageFile;
using host::saveImageFile;

// Follows a project from manifest text to image bytes and back again. The first tests call
// parseManifest directly and look at the values, the recorded places and the error text. The
// Project tests write input files, run introbuild on them, and read the resulting image through
// the layout's fields and offsets. Extraction is tested by building the extracted project again,
// which must give the same image. The last two tests take the script and song converters alone and
// require that what they write reads back as the same data.
TEST(Manifest, ReadsEverySettingByNameOrNumber) {
    const Manifest m = parseManifest(R"(
banner = "Bye"
[startup]
entry_effect = "fade-to-black"
show_transition = 4
exit_transition = "columns-outward"
[[cycle]]
first = 16
last = 31
direction = "down"
[[cycle]]
slot = 7
delay = 3
direction = 2
[band]
y = 20
top = 5
bottom = 150
clip_left = 8
clip_right = 300
motion = "up"
[text]
speed = 8
font_slot = 3
double_height = true
mask_colours = [232, 233]
[picture]
file = "p.gif"
dither = false
reserved = [[245, 252], [16]]
[palette]
16 = [63, 0, 9]
[song]
mml = "t.txt"
[[patch]]
at = 24997
bytes = "02 ff"
)",
                                     "proj");
    EXPECT_EQ(m.banner, "Bye");
    // The whole map is compared, so a setting the manifest leaves out must not appear in it. Names
    // and truth values are stored as numbers: "columns-outward" becomes 8, the band's "up" becomes
    // 1 and true becomes 1. Mask colours, cycles and the palette are kept in members of their own.
    EXPECT_EQ(m.settings, (std::map<std::string, uint16_t, std::less<>>{
                              {"startup.entry_effect", 1}, {"startup.show_transition", 4},
                              {"startup.exit_transition", 8}, {"band.y", 20}, {"band.top", 5},
                              {"band.bottom", 150}, {"band.clip_left", 8}, {"band.clip_right", 300},
                              {"band.motion", 1}, {"text.speed", 8}, {"text.font_slot", 3},
                              {"text.double_height", 1}}));
    ASSERT_EQ(m.cycles.size(), 2u);
    // The first cycle names no slot and gets slot 0, while the second asks for 7. A value that was
    // not given stays empty, as first does in the second cycle, so it can be told apart from a 0
    // that was written.
    EXPECT_EQ(m.cycles[0].slot, 0u);
    EXPECT_EQ(m.cycles[0].direction, 1);
    EXPECT_EQ(m.cycles[1].slot, 7u);
    EXPECT_FALSE(m.cycles[1].first.has_value());
    EXPECT_EQ(m.maskColours, (std::vector<uint16_t>{232, 233}));
    ASSERT_TRUE(m.picture.has_value());
    // File names are taken relative to the folder passed as the second argument, here "proj".
    EXPECT_EQ(m.picture->file, fs::path("proj/p.gif"));
    EXPECT_EQ(m.picture->dither, 0.0f);
    // A reserved range of one number is stored with both ends equal, so [16] becomes 16 to 16.
    EXPECT_EQ(m.picture->reserved, (std::vector<std::pair<uint8_t, uint8_t>>{{245, 252}, {16, 16}}));
    EXPECT_EQ(m.palette.at(16), (std::array<uint8_t, 3>{63, 0, 9}));
    EXPECT_EQ(m.song, fs::path("proj/t.txt"));
    EXPECT_EQ(m.songKind, SongKind::Mml);
    ASSERT_EQ(m.patches.size(), 1u);
    EXPECT_EQ(m.patches[0].bytes, (std::vector<uint8_t>{2, 0xFF}));
    EXPECT_EQ(m.places.at("band.clip_left"), "line 19, column 1");
}

TEST(Manifest, PaletteTakesRangesRampsAndEightBitColours) {
    const Manifest m = parseManifest(R"toml(
[palette]
1 = [1, 2, 3]
2 = "#ff8000"
3 = "rgb(255, 128, 7)"
10-12 = "#404040"
200-203 = [[0, 0, 0], [63, 63, 63]]
"20-24" = ["#ff0000", "#00ff00", "#0000ff"]
  )toml",
                                     ".");
    using L = std::array<uint8_t, 3>;
    // Levels written in 8 bits are divided by four and the remainder dropped: 255 gives 63, 128
    // gives 32 and 7 gives 1. Ramps spread their colours evenly over the range. In 200-203 each
    // step is 63 / 3 = 21. In 20-24 the three colours fall on 20, 22 and 24, and the halfway level
    // 31.5 at 21 and 23 comes out as 32.
    const std::map<uint8_t, L> want = {
        {1, {1, 2, 3}},      {2, {63, 32, 0}},    {3, {63, 32, 1}},   {10, {16, 16, 16}}, {11, {16, 16, 16}},
        {12, {16, 16, 16}},  {200, {0, 0, 0}},    {201, {21, 21, 21}}, {202, {42, 42, 42}}, {203, {63, 63, 63}},
        {20, {63, 0, 0}},    {21, {32, 32, 0}},   {22, {0, 63, 0}},   {23, {0, 32, 32}},  {24, {0, 0, 63}}};
    EXPECT_EQ(m.palette, want);
    EXPECT_EQ(m.places.at("palette.202"), "line 7, column 1");
    EXPECT_EQ(m.places.at("palette.2"), "line 4, column 1");
}

TEST(Manifest, PictureAndSongOptions) {
    const Manifest m = parseManifest(R"(
[picture]
file = "photo.jpg"
fit = "pad"
dither = 0.25
auto_reserve = false
[song]
midi = "tune.mid"
max_notes = 2000
channel = 3
percussion = "in"
start = 12.5
end = 60
transpose = -12
chords = "arpeggio"
)",
                                     "p");
    ASSERT_TRUE(m.picture.has_value());
    EXPECT_EQ(m.picture->fit, PictureFit::Pad);
    EXPECT_FLOAT_EQ(m.picture->dither, 0.25f);
    EXPECT_FALSE(m.picture->autoReserve);
    // The note limit belongs to the manifest itself and not to the MIDI options, which hold the
    // channel, the time span, the transposition and the treatment of chords and drums.
    EXPECT_EQ(m.maxNotes, 2000u);
    EXPECT_EQ(m.midi.channel, 3u);
    EXPECT_TRUE(m.midi.percussion);
    EXPECT_EQ(m.midi.start, 12.5);
    EXPECT_EQ(m.midi.end, 60.0);
    EXPECT_EQ(m.midi.transpose, -12);
    EXPECT_EQ(m.midi.chords, MidiChords::Arpeggio);
    // The defaults: crop, full dither, reservation on, drums out, the top voice.
    const Manifest d = parseManifest("picture = \"a.png\"\n[song]\nmidi = \"t.mid\"\npercussion = \"out\"", "p");
    // A plain file name for picture is short for a [picture] table with only its file given, so
    // the other picture options take their defaults.
    EXPECT_EQ(d.picture->fit, PictureFit::Crop);
    EXPECT_FLOAT_EQ(d.picture->dither, 1.0f);
    EXPECT_TRUE(d.picture->autoReserve);
    EXPECT_FALSE(d.midi.percussion);
    EXPECT_EQ(d.midi.chords, MidiChords::Top);
    // Dither takes a strength or a truth value, and false is stored as strength 0.
    EXPECT_FLOAT_EQ(parseManifest("[picture]\nfile = \"a.png\"\ndither = false", ".").picture->dither, 0.0f);
}

TEST(Manifest, UnknownKeysAndWrongValuesAreOneLineWithTheirPlace) {
    // Places point at what has to be edited. An unknown key is reported at the key, and a wrong
    // value at the value: "fade-away" starts in column 19, after the 15 letters of exit_transition
    // and " = ". Within a list it is the offending element, so 300 in [1,2,300] is column 10. The
    // 8-bit spelling is suggested only where the levels would fit it, as 255, 128, 64 do and 300
    // does not.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[band]\nclip_lfet = 3", "line 2, column 1: unknown key 'band.clip_lfet'; did you mean 'band.clip_left'?"},
        {"[text]\ndouble_hieght = true", "line 2, column 1: unknown key 'text.double_hieght'; did you mean "
                                         "'text.double_height'?"},
        {"[startup]\nexit_transition = \"fade-away\"",
         "line 2, column 19: 'startup.exit_transition' is one of instant, wipe-up, wipe-down, wipe-left, "
         "wipe-right, rows-inward, rows-outward, columns-inward, columns-outward, fade-in, fade-out or a number 0 "
         "to 10, not 'fade-away'"},
        {"[startup]\nshow_transition = \"fade-out\"",
         "line 2, column 19: 'startup.show_transition' is one of instant, wipe-up, wipe-down, wipe-left, "
         "wipe-right, rows-inward, rows-outward, columns-inward, columns-outward, fade-in or a number 0 to 9, not "
         "'fade-out' (fade-out runs frames and can only close the intro)"},
        {"[startup]\nentry_effect = \"fade\"",
         "line 2, column 16: 'startup.entry_effect' is one of none, fade-to-black, slide-right, slide-left or a "
         "number 0 to 3, not 'fade'"},
        {"[startup]\nentry_effect = 256", "line 2, column 16: 'startup.entry_effect' must be a whole number 0 to 255"},
        {"[band]\ny = \"top\"", "line 2, column 5: 'band.y' must be a whole number 0 to 65535"},
        {"[band]\ny = 70000", "line 2, column 5: 'band.y' must be a whole number 0 to 65535"},
        {"[text]\nmask_colours = [1,2,3,4,5,6,7,8,9]", "line 2, column 16: 'text.mask_colours' holds at most eight colours"},
        {"[text]\nspeed = 2.5", "line 2, column 9: 'text.speed' must be a whole number 0 to 65535"},
        {"[[cycle]]\nslot = 16", "line 2, column 8: 'cycle.slot' must be a whole number 0 to 15"},
        {"[palette]\n300 = [1,2,3]",
         "line 2, column 1: palette keys are entries 0 to 255 or ranges such as 200-231, not '300'"},
        {"[palette]\n3 = [255,128,64]",
         "line 2, column 6: 'palette.3' levels are 6-bit, 0 to 63, as the VGA's DAC holds them; for 8-bit levels "
         "write \"#ff8040\" or \"rgb(255, 128, 64)\""},
        {"[palette]\n3 = [1,2,300]",
         "line 2, column 10: 'palette.3' levels are 6-bit, 0 to 63, as the VGA's DAC holds them"},
        {"[palette]\n3 = \"#12345\"",
         "line 2, column 5: 'palette.3' is [red, green, blue] in 6-bit levels 0 to 63, \"#rrggbb\" or \"rgb(red, "
         "green, blue)\" in 8-bit levels, not '#12345'"},
        {"[palette]\n3 = \"rgb(1, 2)\"",
         "line 2, column 5: 'palette.3': 'rgb(1, 2)' is not rgb(red, green, blue) with levels 0 to 255"},
        {"[palette]\n9-3 = [1,2,3]", "line 2, column 1: the range 9-3 runs from its first entry up to its last"},
        {"[palette]\n10-20 = [\"#ffffff\"]",
         "line 2, column 9: 'palette.10-20' is one colour or a ramp of two or more: [\"#000040\", \"#ffffff\"]"},
        {"[palette]\n10-20 = [1,2,3]\n15 = [4,5,6]",
         "line 3, column 1: palette entry 15 is given twice (line 2, column 1 and here)"},
        {"[palette]\nred = [1,2,3]",
         "line 2, column 1: palette keys are entries 0 to 255 or ranges such as 200-231, not 'red'"},
        {"[picture]\nfile = \"p.png\"\nfit = \"zoom\"",
         "line 3, column 7: 'picture.fit' is \"crop\", \"pad\" or \"stretch\""},
        {"[picture]\nfile = \"p.png\"\ndither = 2",
         "line 3, column 10: 'picture.dither' is a strength from 0 (none) to 1 (full), or true or false"},
        {"[song]\npercussion = \"maybe\"",
         "line 2, column 14: 'song.percussion' is true or \"in\" (drums kept), false or \"out\""},
        {"[song]\nchords = \"all\"",
         "line 2, column 10: 'song.chords' is \"top\" (the highest note) or \"arpeggio\" (each in turn)"},
        {"[song]\nmax_notes = 3000", "line 2, column 13: 'song.max_notes' must be a whole number 1 to 2491, the "
                                     "most an image holds"},
        {"[song]\nstart = 10\nend = 5", "line 3, column 7: 'song.end' must come after song.start"},
        {"[song]\nchannel = 17", "line 2, column 11: 'song.channel' must be a whole number 0 to 16"},
        {"[song]\ntranspose = 1.5",
         "line 2, column 13: 'song.transpose' must be a whole number of semitones, -96 to 96"},
        {"[song]\nmml = \"a.mml\"\nmidi = \"b.mid\"",
         "line 3, column 8: a song has one input: give one of song.file, song.mml, song.midi and song.notes"},
        {"[picture]\nfile = \"p.png\"\nreserved = [[9, 3]]",
         "line 3, column 13: a reserved range runs from its first entry up to its last"},
        {"[[patch]]\nat = 128537\nbytes = \"0102\"", "line 1, column 1: the patch runs past the end of the image"},
        {"[[patch]]\nat = 0\nbytes = \"xyz\"", "line 3, column 9: 'patch.bytes' must be pairs of hex digits"},
        {"band = 3", "line 1, column 8: 'band' must be a table ([band])"},
    };
    // The messages carry no file name, since parseManifest is given only the text and the folder.
    // Whoever reports them has to put the name in front.
    for (const auto& [text, message] : cases) EXPECT_EQ(errorOf([&] { parseManifest(text, "."); }), message) << text;
}

TEST_F(Project, BuildPutsEverySettingAndInputIntoTheImage) {
    write("script.txt", "[Tf 3]Hi[END]");
    write("tune.mml", "T120 L4 O4 A");
    CustomFont font{};
    // A glyph takes 16 bytes, one for each row, so this sets row 5 of 'H': 72 * 16 + 5 = 1157.
    font['H' * 16 + 5] = 0x81;
    write("font.psf", writePsfFont(font));
    IntroImage source = makeDefaultImage();
    // One pixel is marked with entry 7 and looked for again after the build. The entry number
    // itself must come through the PNG, not just a colour that looks alike.
    source.setU8(kPicturePixels + 321, 7);
    write("pic.png", pictureToPng(source));
    const auto image = build(R"(
script = "script.txt"
picture = "pic.png"
banner = "Bye ♥"
[startup]
entry_effect = "none"
show_transition = "fade-in"
exit_transition = 3
[[cycle]]
slot = 2
first = 16
last = 31
delay = 4
direction = "down"
[band]
y = 30
bottom = 120
clip_left = 10
clip_right = 310
motion = "down"
[text]
speed = 2
double_height = true
mask_colours = [232]
[fonts]
slot3 = "font.psf"
[palette]
1 = [1, 2, 3]
[song]
file = "tune.mml"
)");
    // The next line dereferences the image, so the test has to stop here if the build gave none.
    ASSERT_TRUE(image.has_value());
    const IntroImage& im = *image;
    EXPECT_EQ(kEntryEffect.get(im), 0);
    // The number of a transition is its position in the list of names counted from 0: "instant" is
    // 0, "wipe-down" would be 2 and "fade-in" is 9.
    EXPECT_EQ(kShowTransition.get(im), 9);
    EXPECT_EQ(kExitTransition.get(im), 3);
    EXPECT_EQ(kCycleFirst.get(im, 2), 16);
    EXPECT_EQ(kCycleLast.get(im, 2), 31);
    EXPECT_EQ(kCycleDelay.get(im, 2), 4);
    EXPECT_EQ(kCycleDirection.get(im, 2), 1);
    EXPECT_EQ(kCycleFirst.get(im, 0), 245);  // slots the manifest leaves alone keep theirs
    EXPECT_EQ(kBandY.get(im), 30);
    EXPECT_EQ(kTopLimit.get(im), 0);
    EXPECT_EQ(kBottomLimit.get(im), 120);
    EXPECT_EQ(kClipLeft.get(im), 10);
    EXPECT_EQ(kClipRight.get(im), 310);
    EXPECT_EQ(kMotion.get(im), 0);
    EXPECT_EQ(kSpeed.get(im), 2);
    EXPECT_EQ(kDoubleHeight.get(im), 1);
    EXPECT_EQ(kFontSlot.get(im), 0);
    EXPECT_EQ(kMaskColours.get(im, 0), 232);
    // Only one mask colour is given. The place after it reads 277, which no palette entry from 0
    // to 255 can equal.
    EXPECT_EQ(kMaskColours.get(im, 1), 277);
    // A slot with a custom font has ROM selector 0. Slot 4, which the manifest does not mention,
    // still has its ROM font.
    EXPECT_EQ(kFontSlotRomSelectors.get(im, 3), 0);
    EXPECT_EQ(kFontSlotRomSelectors.get(im, 4), 6);
    // The custom fonts are stored from slot 3 on, so slot 3's glyphs start right at kCustomFonts.
    EXPECT_EQ(im.u8(kCustomFonts + 'H' * 16 + 5), 0x81);
    EXPECT_EQ(im.u8(kPicturePixels + 321), 7);
    // Palette entries take three bytes, so entry 1 covers offsets 3 to 5: red 1, green 2, blue 3.
    EXPECT_EQ(im.u8(kPicturePalette + 3), 1);
    EXPECT_EQ(im.u8(kPicturePalette + 5), 3);
    EXPECT_EQ(kSongNoteCount.get(im), 1);
    // The upper four bits hold the semitone above C plus one. A is 9 semitones up, so the byte is
    // 10 * 16 + 1 = 161.
    EXPECT_EQ(im.u8(kNoteEvents + 1), (9 + 1) << 4 | 1);  // A, normal articulation
    const std::string script = "[Tf 3]Hi[END]";
    EXPECT_TRUE(std::equal(script.begin(), script.end(), im.bytes(kScriptText, script.size()).begin()));
    EXPECT_EQ(im.u8(kScriptText + script.size()), 0);
    // The heart is three bytes in the manifest's UTF-8 and the single byte 3 in code page 437, so
    // the banner is five bytes long and ends with a zero.
    EXPECT_EQ(std::string(im.exitBanner.begin(), im.exitBanner.begin() + 5), "Bye \x03");
    EXPECT_EQ(im.exitBanner[5], 0);
}

TEST_F(Project, BuildErrorsAreOneLineNamingFileAndPlaceAndLeaveNoImage) {
    // Columns count characters and not bytes. The ö takes two bytes in UTF-8 but one column, which
    // puts the emoji in column 7. The ö exists in code page 437 and so raises no error.
    write("script.txt", "Hello\nwörld \U0001F600uro\n");
    write("wide.png", std::vector<uint8_t>{});
    const std::vector<uint8_t> png = pictureToPng(makeDefaultImage());
    // Cutting the PNG in half keeps a valid start, so the error comes from reading the data and
    // not from an unknown file type.
    write("short.png", std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)));
    std::string many = "T255 L64 ";
    // The tempo and length in front take nine columns, so the first C is in column 10, note 2,491
    // in column 2500 and the first note too many in column 2501.
    for (int i = 0; i < 2492; ++i) many += "C";
    write("many.mml", many);
    struct Case {
        std::string manifest;
        std::string error;  // what the one line says after the directory
    };
    // An error inside an input file names that file, as with script.txt in the first case. A file
    // that cannot be used at all is reported at the manifest line that asks for it, with the
    // file's own message behind.
    const std::vector<Case> cases = {
        {"script = \"script.txt\"",
         "script.txt: line 2, column 7: U+1F600 \U0001F600 has no place in code page 437"},
        {"script = \"missing.txt\"",
         "manifest.toml: line 1, column 1: script: " + path("missing.txt") +
             ": no such file"},
        {"picture = \"short.png\"",
         "manifest.toml: line 1, column 1: picture: " + path("short.png") + ": "},
        {"[song]\nmml = \"many.mml\"",
         "manifest.toml: line 2, column 1: song.mml: " + path("many.mml") +
             ": line 1, column 2501: the song passes 2,491 notes here"},
        {"banner = \"" + std::string(65, 'x') + "\"",
         "manifest.toml: line 1, column 1: the banner has 65 characters"},
        {"[fonts]\nslot4 = \"script.txt\"",
         "manifest.toml: line 2, column 1: fonts.slot4: " + path("script.txt") + ": "},
        {"[band\n", "manifest.toml: line 1, column 6: "},
    };
    for (const Case& c : cases) {
        CommandRun run;
        EXPECT_FALSE(build(c.manifest, &run).has_value()) << c.manifest;
        EXPECT_EQ(run.status, 2) << c.manifest;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // The error has to start with the expected text and may go on after it. Some cases stop at
        // a colon on purpose, so that the wording of the PNG, font or TOML reader is left open.
        EXPECT_EQ(run.err.find(path(c.error)), 0u) << run.err;
        EXPECT_FALSE(fs::exists(path("out.img")));
    }
}

// Findings are values that can be stored but fall outside what is allowed. They end the run with
// status 1, where errors in the input give 2. All of them are reported in one run, those from the
// script together with those from the manifest.
TEST_F(Project, FindingsStopTheBuildUnlessAllowed) {
    write("script.txt", "Hi [Tf 9] there\n[Ts 1]\n");
    const std::string manifest = "script = \"script.txt\"\n[text]\nspeed = 6\n[band]\nclip_right = 400\n";
    CommandRun run;
    EXPECT_FALSE(build(manifest, &run).has_value());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(path("manifest.toml") + ": line 3, column 1: text.speed = 6, allowed 2, 4 or 8\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(path("manifest.toml") + ": line 5, column 1: band.clip_right = 400"), std::string::npos);
    // The column is that of the number inside the command: in "Hi [Tf 9]" the 9 is the eighth
    // character.
    EXPECT_NE(run.err.find(path("script.txt") + ": line 1, column 8: font slot 9 is outside 0 to 7"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(path("out.img")));

    // check takes the manifest as well as an image, and prints its findings on standard output,
    // while build puts them on the error stream.
    const CommandRun check = introbuild({"check", path("manifest.toml")});
    EXPECT_EQ(check.status, 1);
    // The three findings, then the line that sums them up.
    EXPECT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), 4) << check.out;
    EXPECT_NE(check.out.find("\n" + path("manifest.toml") + ": 3 findings\n"), std::string::npos) << check.out;

    const CommandRun allowed = introbuild({"build", path("manifest.toml"), "-o", path("out.img"), "--allow-findings"});
    EXPECT_EQ(allowed.status, 0);
    // Allowing findings does not correct them: the speed of 6 goes into the image as written.
    EXPECT_EQ(kSpeed.get(loadImageFile(path("out.img"))), 6);
}

TEST_F(Project, ExtractBuildsTheBuiltInImageAgain) {
    expectRoundTrip(makeDefaultImage(), "builtin");
    // Nothing in the built-in image needs a patch.
    std::ifstream in(path("builtin/manifest.toml"));
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // The round trip alone would not show this, because patches set bytes by position and can
    // stand in for a setting that is not written out by name.
    EXPECT_EQ(text.find("[[patch]]"), std::string::npos) << text;
}

TEST_F(Project, ExtractBuildsTheShowcaseAgain) {
    const CommandRun built = introbuild({"build", INTRO_SOURCE_DIR "/examples/showcase/manifest.toml", "-o",
                                         path("showcase.img")});
    ASSERT_EQ(built.status, 0) << built.err;
    const IntroImage image = loadImageFile(path("showcase.img"));
    expectRoundTrip(image, "showcase");
    // An extracted font is named after its slot. The song comes out as MML when MML can express
    // it, and as song.notes when it cannot.
    EXPECT_TRUE(fs::exists(path("showcase/font3.psf")));
    EXPECT_TRUE(fs::exists(path("showcase/song.mml")));
    std::ifstream in(path("showcase/manifest.toml"));
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(text.find("[[patch]]"), std::string::npos) << text;
}

TEST_F(Project, ExtractHoldsEveryByteOfAnOddImage) {
    IntroImage image = makeDefaultImage();
    // A script with the bytes that line ends and the text screen's code
    // page make awkward: zero bytes, a trailing backslash, runs of spaces,
    // long lines, text after the end marker.
    std::vector<uint8_t> script;
    const std::string words = "  lead [Tc 15]two  spaces \\\\ back\\ slash ";
    // One round of the words is 41 bytes, so twelve make 492 bytes without a single line end, and
    // the writer has to break them without adding anything to the script.
    for (int i = 0; i < 12; ++i) script.insert(script.end(), words.begin(), words.end());
    script.push_back(0);
    script.push_back(0x0A);
    script.push_back(0xFF);
    for (const char c : std::string("\\[END]after  ")) script.push_back(static_cast<uint8_t>(c));
    // Only the start of the script area is overwritten. What the built-in image holds behind it
    // stays, and has to survive extraction too.
    std::copy(script.begin(), script.end(), image.bytes(kScriptText, script.size()).begin());
    // A custom font, a song MML cannot say, settings, working storage.
    kFontSlotRomSelectors.set(image, 5, 0);
    // Slot 5 is the third custom slot, hence two font sizes past the start. The pattern wraps at a
    // byte, for example 37 * 7 = 259 is stored as 3.
    for (size_t i = 0; i < kCustomFontSize; ++i) image.setU8(kCustomFonts + 2 * kCustomFontSize + i, uint8_t(i * 7));
    writeSong(image, NoteList{{}, {toneEvent(2, 3, 7, 5), {0, 0xE5, 100}, restEvent(2)}});
    kMotion.set(image, 9);
    kShowTransition.set(image, 10);  // the closing fade has no name as an opening transition
    kMaskColours.set(image, 6, 12);
    kCycleDirection.set(image, 9, 5);
    image.setU8(kBandWork + 100, 0x55);
    // A [palette] level must be 0 to 63, so this byte cannot be written as an ordinary colour, and
    // extraction needs another way to keep it.
    image.setU8(kPicturePalette + 7, 200);  // not a 6-bit level
    image.exitBanner = {};
    // The length is given because the text has a zero at its second place; without it the string
    // would end after the A. The banner is cleared first, so the bytes after these seven are zero.
    const std::string banner("A\0B\"\\ \x01", 7);
    std::copy(banner.begin(), banner.end(), image.exitBanner.begin());
    expectRoundTrip(image, "odd");
    EXPECT_TRUE(fs::exists(path("odd/font5.psf")));
    EXPECT_TRUE(fs::exists(path("odd/song.notes")));
    EXPECT_FALSE(fs::exists(path("odd/song.mml")));  // articulation 7 has no MML
}

TEST_F(Project, ExtractRefusesToReplaceFilesUnlessForced) {
    saveImageFile(makeDefaultImage(), path("a.img"));
    write("x/script.txt", std::string("mine"));
    fs::create_directories(dir_ / "x");
    write("x/script.txt", std::string("mine"));
    const CommandRun refused = introbuild({"extract", path("a.img"), path("x")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, path("x/script.txt") + ": is there already; give --force to replace it\n");
    // One file in the way is enough to refuse the whole extraction, and nothing is written before
    // that is known: the manifest, which was not in the way, is missing too.
    EXPECT_FALSE(fs::exists(path("x/manifest.toml")));
    EXPECT_EQ(introbuild({"extract", path("a.img"), path("x"), "--force"}).status, 0);
    EXPECT_EQ(introbuild({"extract", path("none.img"), path("y")}).status, 2);
}

TEST_F(Project, NewProjectBuildsCleanAndPlaysItsScriptAndSong) {
    ASSERT_EQ(introbuild({"new", path("p")}).status, 0);
    // The palette numbers in the line this prints cover all 256 entries: 190 used, 42 reserved
    // (entry 0 and the 41 from 14 to 54) and 24 free.
    const CommandRun run = introbuild({"build", path("p/manifest.toml"), "-o", path("p.img")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The budget line: the built-in picture's 190 entries, the starter
    // script's and the cycling's that it leaves (entry 0, 14 to 54), none of
    // the fonts.
    EXPECT_EQ(run.out, path("p.img") +
                           ": palette 190 used by the picture, 42 reserved, 24 free; script 425 of 7,000 bytes; "
                           "song 28 of 2,491 notes; fonts: ROM only (4 custom slots free)\n");
    const IntroImage image = loadImageFile(path("p.img"));
    const IntroImage builtin = makeDefaultImage();
    // From the picture block to the end, the blocks must equal the built-in image's, so a new
    // project may only change what lies before it. The script and the song are checked separately
    // below.
    EXPECT_TRUE(std::equal(builtin.blocks.begin() + kPictureBlockStart, builtin.blocks.end(),
                           image.blocks.begin() + kPictureBlockStart));
    EXPECT_GT(kSongNoteCount.get(image), 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image.blocks[kScriptText]), 6), "[Tf 2]");
    EXPECT_EQ(introbuild({"new", path("p")}).status, 2);  // not over a project
}

TEST_F(Project, StandalonePlayerCarriesTheImage) {
    write("player", std::string("#!/bin/sh\necho player\n"));
    fs::permissions(path("player"), fs::perms::owner_all);
    IntroImage image = makeDefaultImage();
    kEntryEffect.set(image, 1);
    saveImageFile(image, path("a.img"));
    const CommandRun run = introbuild({"standalone", path("a.img"), "-o", path("intro"), "--player", path("player")});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto found = host::findAppendedImage(path("intro"));
    ASSERT_TRUE(found.has_value());
    // The image is read back from the end product and compared as a whole, so the player's own
    // bytes in front must not shift or alter it.
    EXPECT_EQ(imageToBytes(*found), imageToBytes(image));
    EXPECT_NE(fs::status(path("intro")).permissions() & fs::perms::owner_exec, fs::perms::none);

    const CommandRun missing = introbuild({"standalone", path("a.img"), "-o", path("b"), "--player", path("nope")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, path("nope") + ": no player there (give one with --player)\n");
    EXPECT_EQ(introbuild({"standalone", path("a.img")}).status, 2);
}

TEST(ScriptText, WrittenTextConvertsBackToTheSameBytes) {
    const std::vector<std::string> cases = {
        "[END]",
        "ends in a backslash\\[END]x\\",
        "ends in spaces[END]   ",
        std::string("zero\0byte[END]", 14),
        "   leading spaces, then a long line that must be broken somewhere near the width of the text and "
        "again and again and again and again and again and again and again and again [END]",
        "double  spaces  at  every  place  where  a  break  could  go  double  spaces  at  every  place "
        "where  a  break[END]",
        "\\ back\\\\slashes\\\\\\ everywhere \\ \\\\ \\\\\\ \\ \\\\ \\\\\\ \\ \\\\ \\\\\\ \\ \\\\ \\\\\\ \\ \\\\ "
        "\\\\\\ \\ \\\\ \\\\\\ \\ \\\\ \\\\\\ [END]",
        "\x0A\x0D\x09\x1A\xFF\x7F\xB0 code page 437 [END]",
    };
    for (const std::string& c : cases) {
        const std::vector<uint8_t> bytes(c.begin(), c.end());
        const std::string text = scriptToText(bytes, 20);
        // Only the bytes are compared. Where the writer breaks lines and how it escapes is its own
        // choice, as long as convertScript undoes it exactly.
        EXPECT_EQ(convertScript(text).bytes, bytes) << text;
    }
}

TEST(MmlWriter, SaysWhatMmlCanSayExactlyAndNothingElse) {
    const std::vector<std::string> phrases = {
        "T120 L4 O4 C D E F G A B > C",
        "T200 MS L16 C C# D D# ML E8. F32 MN G2.. P8 A1",
        "T33 O1 C O9 B T255 L64 C D E",
    };
    for (const std::string& p : phrases) {
        const auto events = parseMml(p);
        const auto mml = formatMml(events);
        ASSERT_TRUE(mml.has_value()) << p;
        // The events are compared and not the text, since one song can be spelled in several ways.
        // Tempo, octave, articulation and dotted lengths must all come back the same.
        EXPECT_EQ(parseMml(*mml), events) << *mml;
    }
    EXPECT_FALSE(formatMml({toneEvent(3, 0, 5, 4)}).has_value());      // articulation 5
    EXPECT_FALSE(formatMml({{3, 0x11, 50}}).has_value());              // not whole ticks
    EXPECT_FALSE(formatMml({{0, 0xD0, 48}}).has_value());              // a rest MML does not write
    // A song without events has no MML form either: the result is empty, not an empty text.
    EXPECT_FALSE(formatMml({}).has_value());
}

}  // namespace
}  // namespace intro::authoring
