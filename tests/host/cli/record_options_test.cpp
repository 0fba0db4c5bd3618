// The command line of a recording: --record and the options that go with it.
#include "host/cli/record_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/cli/options.h"
#include "host/record/record_settings.h"

namespace {

namespace rec = host::record;

// Extraction skips any run of whitespace, so no argument comes out empty and none can contain a
// space.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Goes through two steps: parseOptions collects what was typed into its record member, and
// recordSettingsFor turns that into complete settings, filling in what was left out.
TEST(RecordOptionsTest, TheRecordingIsWhatTheOptionsSayOrTheDefaults) {
    const host::Options all = host::parseOptions(words(
        "--headless --until 5 --record a.webm --record-size 640x360 --fps 30 --record-tail 0.5"));
    const rec::RecordSettings s = rec::recordSettingsFor(all.record);
    EXPECT_EQ(s.file, "a.webm");
    // The format follows from the ending of the file name; b.GIF further down shows that capitals
    // count the same.
    EXPECT_EQ(s.format->name, "WebM");
    EXPECT_EQ(s.size, (host::Size{640, 360}));
    EXPECT_EQ(s.fps, 30);
    EXPECT_EQ(s.tailNs, 500'000'000u);

    const rec::RecordSettings d = rec::recordSettingsFor(
        host::parseOptions(words("--headless --until 5 --record b.GIF")).record);
    EXPECT_EQ(d.format->name, "GIF");
    // The default size depends on the format: 640x480 for a GIF, but 1440x1080 for the .mp4
    // checked below.
    EXPECT_EQ(d.size, (host::Size{640, 480}));
    // Without --fps the rate stays unset instead of being given a number here.
    EXPECT_FALSE(d.fps);
    EXPECT_EQ(d.tailNs, rec::kDefaultTailNs);
    EXPECT_EQ(rec::defaultRecordSettings("introplay-0001.mp4").size, (host::Size{1440, 1080}));

    const std::string help = host::usageText();
    for (const char* option :
         {"--record FILE", "--record-size WxH", "--record-fit keep|stretch", "--fps N", "--record-tail SECONDS", "F9"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(RecordOptionsTest, WhatCannotBeRecordedIsAUsageError) {
    // Each pair is a command line and a piece its error must contain. Some pieces are only the
    // option's name, which leaves the rest of the wording free. The values sit just outside one
    // rule: 1441 is odd, and 2.5 lies between 1 and 240 but is not a whole number.
    const std::pair<const char*, const char*> cases[] = {
        {"--record a.avi", ".mp4 (H.264 and AAC)"},
        {"--record a", "unknown format"},
        {"--record a.mp4 --record-size 1441x1080", "even"},
        {"--record a.gif --record-size 10x10", "16 to 7680"},
        {"--record a.gif --record-size 640*480", "WIDTHxHEIGHT"},
        {"--record a.mp4 --fps 0", "--fps: 0 is out of range (1 to 240)"},
        {"--record a.mp4 --fps 2.5", "--fps"},
        {"--record a.mp4 --record-tail 4000", "--record-tail"},
        {"--record a.mp4 --record-tail soon", "--record-tail"},
        {"--record-size 640x480", "go with --record"},
        {"--fps 30", "go with --record"},
        {"--record-tail 1", "go with --record"},
        {"--record-fit stretch", "go with --record"},
        {"--force", "go with --record"},
        {"--title Intro", "go with --record"},
        {"--poster 5", "go with --record"},
        {"--record a.mp4 --poster soon", "--poster"},
        {"--record a.mp4 --record-fit crop", "expected keep or stretch"},
        {"--record a.mp4 --record b.mp4", "--record"},
        {"--check --record a.mp4", "--check does not play the intro"},
        {"--write-image x.img --record a.mp4", "--write-image does not play the intro"},
    };
    for (const auto& [line, says] : cases) {
        try {
            host::parseOptions(words(line));
            ADD_FAILURE() << line << " was taken";
        } catch (const host::UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos)
                << line << ": " << e.what();
            // Every message must begin with the program's name, whichever rule refused the line.
            EXPECT_EQ(std::string(e.what()).rfind("introplay: ", 0), 0u) << e.what();
        }
    }
}

}  // namespace
