// Runs the built introplay binary as a user would.
#include <gtest/gtest.h>

#include <set>

#include "e2e/e2e_support.h"
#include "host/files/image_files.h"
#include "image/default_image.h"
#include "image/layout.h"
#include "support/png_read.h"

namespace {

using namespace e2e;

// Expected both on standard output and as the first row of the saved text screen, so that row must
// come back without padding after the text.
constexpr const char* kBanner = "Moonlight Bridge - see you soon!!";

TEST_F(IntroplayTest, AHeadlessRunOfTheBuiltInImageRecordsEverythingAskedFor) {
    // No --until is given: the key at 3 s is what ends the run, which is why a banner and an end
    // event can be expected. Both screenshots fall before the key.
    const Result r = run("--headless --key-at 3 --screenshot 2:shot.png --screenshot 0.1:dos.png "
                         "--wav sound.wav --events events.jsonl --text-screen screen.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The player's carriage return, then the banner row.
    EXPECT_EQ(r.out, std::string("\r") + kBanner + "\n");

    const auto screen = lines(slurp(path("screen.txt")));
    ASSERT_EQ(screen.size(), 25u);
    EXPECT_EQ(screen[0], kBanner);

    const auto shot = test_png::readPng(path("shot.png").string());
    ASSERT_TRUE(shot.ok);
    EXPECT_EQ(shot.width, 320);
    EXPECT_EQ(shot.height, 200);
    // More colours than the 16 of a text screen show that a picture was really drawn.
    EXPECT_GT(std::set<uint32_t>(shot.pixels.begin(), shot.pixels.end()).size(), 16u);
    const auto dos = test_png::readPng(path("dos.png").string());
    ASSERT_TRUE(dos.ok);
    EXPECT_EQ(dos.width, 720);  // still the text screen, at its native size
    EXPECT_EQ(dos.height, 400);

    const std::string wav = slurp(path("sound.wav"));
    // The header takes 44 bytes. This must stop the test on a shorter file, because le32 does not
    // check its bounds.
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own 8 leading bytes, and the data size at byte 40 leaves out
    // the whole header.
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(le32(wav, 24), 48000u);
    EXPECT_EQ(le32(wav, 40), wav.size() - 44);

    const auto events = lines(slurp(path("events.jsonl")));
    std::vector<std::string> modes;
    for (const auto& e : events) {
        // The mode number is the last word of the line, so it keeps the closing brace: "19}".
        if (e.find("\"type\": \"mode\"") != std::string::npos) modes.push_back(e.substr(e.rfind(' ') + 1));
    }
    // Mode 19 (13h) is 320 x 200 in 256 colours and mode 3 is colour text: one switch in and one
    // back, in that order.
    EXPECT_EQ(modes, (std::vector<std::string>{"19}", "3}"}));
    ASSERT_FALSE(events.empty());
    EXPECT_NE(events.back().find("\"type\": \"end\", \"code\": 0}"), std::string::npos) << events.back();
    // The sound lasts as long as the run.
    const double endSeconds = std::stod(events.back().substr(6));
    // Samples are 16-bit mono, so bytes / 2 / 48000 gives seconds. The tolerance of 0.001 s is 48
    // samples.
    EXPECT_NEAR(static_cast<double>(le32(wav, 40) / 2) / 48000.0, endSeconds, 0.001);
}

// The second screenshot comes 0.1 s after the key, so the comparison also covers a frame from
// after the keystroke.
TEST_F(IntroplayTest, TwoRunsGiveTheSameBytes) {
    fs::create_directories(path("a"));
    fs::create_directories(path("b"));
    for (const char* d : {"a", "b"}) {
        const std::string o = std::string(d) + "/";
        ASSERT_EQ(run("--headless --key-at 2.5 --screenshot 1.7:" + o + "s.png --screenshot 2.6:" + o +
                      "t.png --wav " + o + "s.wav")
                      .status,
                  0);
    }
    for (const char* f : {"s.png", "t.png", "s.wav"}) {
        const std::string a = slurp(path("a") / f);
        // Two empty files would compare equal, so emptiness is ruled out first.
        EXPECT_FALSE(a.empty()) << f;
        EXPECT_TRUE(a == slurp(path("b") / f)) << f;
    }
}

TEST_F(IntroplayTest, ASongSoundsInTheWavAndItsChangesAreEvents) {
    using namespace intro::layout;
    intro::IntroImage image = intro::makeDefaultImage();
    const std::string script = "[M 1]Hi[END]";
    // Overwrites just the first 12 script bytes; what follows [END] stays as the built-in image
    // has it.
    std::copy(script.begin(), script.end(), image.bytes(kScriptText, script.size()).begin());
    kSongNoteCount.set(image, 2);
    image.setU8(kNoteEvents, 3);          // octave index 3: C4 to B4
    image.setU8(kNoteEvents + 1, 0xA0);   // semitone 9 (A4), sounding all its length
    image.setU16(kNoteEvents + 2, 480);   // ten ticks
    image.setU8(kNoteEvents + 5, 0x00);   // then a rest
    // At the same 48 units a tick, 240 is five ticks.
    image.setU16(kNoteEvents + 6, 240);
    host::saveImageFile(image, path("song.img"));

    const Result r = run("song.img --headless --until 3 --wav s.wav --events e.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");  // stopped by --until: no banner
    const std::string events = slurp(path("e.jsonl"));
    // A4 is 440 Hz: 1193180 / 440 = 2711.8, cut to 2711. Gate 3 has both speaker bits set, so the
    // tone is heard.
    EXPECT_NE(events.find("\"type\": \"speaker\", \"gate\": 3, \"divisor\": 2711"), std::string::npos)
        << events;
    EXPECT_EQ(events.find("\"end\""), std::string::npos);
    // It closes with the stop.
    EXPECT_EQ(lines(events).back(), "{\"t\": 3.000000000, \"type\": \"stop\"}");

    const std::string wav = slurp(path("s.wav"));
    ASSERT_EQ(le32(wav, 40), 3u * 48000u * 2u);  // all of the three seconds
    int peak = 0;
    // Joins two little-endian bytes into a sample; the cast to int16_t restores the sign before
    // abs. Without it a small negative sample would count as a loud one.
    for (size_t i = 44; i + 1 < wav.size(); i += 2)
        peak = std::max(peak, std::abs(static_cast<int16_t>(static_cast<uint8_t>(wav[i]) |
                                                            static_cast<uint8_t>(wav[i + 1]) << 8)));
    EXPECT_GT(peak, 1000);
}

TEST_F(IntroplayTest, CheckReportsTheBuiltInImageValidAndABrokenOneByField) {
    const Result valid = run("--check");
    EXPECT_EQ(valid.status, 0);
    EXPECT_NE(valid.out.find("valid"), std::string::npos);

    ASSERT_EQ(run("--write-image broken.img").status, 0);
    std::string bytes = slurp(path("broken.img"));
    ASSERT_EQ(bytes.size(), intro::kImageFileSize);
    // Layout offsets are used directly as positions in the file.
    bytes[intro::layout::kEntryEffect.offset] = 7;
    // bandY is 16 bits wide, so both bytes are cleared to make it 0, one below its lowest allowed
    // value.
    bytes[intro::layout::kBandY.offset] = 0;
    bytes[intro::layout::kBandY.offset + 1] = 0;
    std::ofstream(path("broken.img"), std::ios::binary) << bytes;

    const Result broken = run("broken.img --check");
    // Status 1 means the image was read and found invalid; input that cannot be used at all gives
    // 2.
    EXPECT_EQ(broken.status, 1);
    const auto found = lines(broken.out);
    ASSERT_EQ(found.size(), 2u) << broken.out;
    EXPECT_EQ(found[0], "entryEffect = 7, allowed 0-3");
    EXPECT_EQ(found[1], "bandY = 0, allowed 1-165");
}

TEST_F(IntroplayTest, UnreadableInputsAndBadCommandLinesExitWithStatus2AndOneLine) {
    std::ofstream(path("short.img"), std::ios::binary) << std::string(intro::kImageFileSize - 1, '\0');
    std::ofstream(path("euro.txt"), std::ios::binary) << "C:\\>\n\xE2\x82\xAC\n";
    const struct {
        const char* args;
        // A part of the one error line, matched as a substring by refusedInOneLine.
        const char* mentions;
    } cases[] = {
        {"short.img --headless --until 1", "short.img: not an image (128537 bytes"},
        {"missing.img --headless --until 1", "missing.img: cannot be read"},
        {"--headless --key-at soon", "--key-at"},
        {"--headless --screenshot 5.png", "no ':'"},
        {"--headless --until 1 --dos-screen nothere.txt", "nothere.txt"},
        {"--headless --until 1 --dos-screen euro.txt", "euro.txt: line 2, column 1"},
        {"--headless --until 1 --wav nodir/s.wav", "nodir/s.wav: cannot be written"},
        {"--headless", "needs --key-at or --until"},
        {"--key-at 1", "no display to open a window on"},
    };
    // The last case relies on run() clearing the display variables; otherwise it could open a
    // window on a desktop.
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_TRUE(refusedInOneLine(r, c.mentions)) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
    // Nothing half-written was left behind.
    EXPECT_FALSE(fs::exists(path("nodir")));
}

TEST_F(IntroplayTest, ADosScreenFileIsWhatTheIntroStartsOn) {
    // The three bytes after "intro" are a horizontal box-drawing line in UTF-8. It must come back
    // as the same bytes, which checks the conversion both ways.
    std::ofstream(path("dos.txt"), std::ios::binary) << "C:\\GAMES>intro\xE2\x94\x80\n";
    // Stopping at 0.05 s catches the screen while it is still the starting text.
    ASSERT_EQ(run("--headless --until 0.05 --dos-screen dos.txt --text-screen t.txt").status, 0);
    EXPECT_EQ(lines(slurp(path("t.txt")))[0], "C:\\GAMES>intro\xE2\x94\x80");
}

}  // namespace
