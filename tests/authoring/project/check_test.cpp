#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/common/input_error.h"
#include "authoring/project/check.h"
#include "authoring/project/manifest.h"
#include "image/default_image.h"
#include "image/layout.h"
#include "support/input_error_of.h"

namespace intro::authoring {
namespace {

TEST(Manifest, NamesTheInputsAndRefusesUnknownKeys) {
    const Manifest m = parseManifest(
        "script = \"s.txt\"\n[song]\nfile = \"t.mid\"\ntrack = 2\n[fonts]\nslot4 = \"f.psf\"\n", "proj");
    EXPECT_EQ(m.script, std::filesystem::path("proj/s.txt"));
    EXPECT_EQ(m.song, std::filesystem::path("proj/t.mid"));
    EXPECT_EQ(m.midi.track, 2u);
    EXPECT_EQ(m.fonts.at(4), std::filesystem::path("proj/f.psf"));

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"scrpit = \"s.txt\"", "line 1, column 1: unknown key 'scrpit'; did you mean 'script'?"},
        {"[fonts]\nslot7 = \"f.psf\"", "line 2, column 1: unknown key 'fonts.slot7'; did you mean 'fonts.slot3'?"},
        {"banana = 1", "line 1, column 1: unknown key 'banana'"},
        {"script = 3", "line 1, column 10: 'script' must be a file name in quotes"},
        {"[song]\ntrack = -1", "line 2, column 9: 'song.track' must be a whole number 0 to 65535"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(errorOf([&] { parseManifest(text, "."); }), message);
    EXPECT_NE(errorOf([] { parseManifest("script = ", "."); }).find("line 1"), std::string::npos);
}

TEST(ProjectCheck, ListsLintFindingsAndUnusableInputsOfAManifest) {
    const auto dir = std::filesystem::temp_directory_path() / "introbuild_check_test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "script.txt") << "Hello [Tf 9]\nworld [M 1]\n";
    std::ofstream(dir / "tune.mml") << "T120 C D Q";
    Manifest m;
    m.script = dir / "script.txt";
    m.song = dir / "tune.mml";
    const CheckReport report = checkManifestInputs(m);
    EXPECT_TRUE(report.unusable);
    EXPECT_EQ(report.lines, (std::vector<std::string>{
                                "song.file: " + (dir / "tune.mml").string() +
                                    ": line 1, column 10: unknown MML command 'Q'",
                                (dir / "script.txt").string() + ": line 1, column 11: font slot 9 is outside 0 to 7",
                                (dir / "script.txt").string() +
                                    ": line 2, column 7: M 1 turns the music on, but the song has no notes",
                            }));
    std::filesystem::remove_all(dir);
}

TEST(ProjectCheck, AnImageReportsItsLimitsAndItsScript) {
    IntroImage image = makeDefaultImage();
    EXPECT_TRUE(checkImageContents(image, "a.img").lines.empty());
    layout::kEntryEffect.set(image, 7);
    const std::string script = "[Ts 5][END]";
    std::copy(script.begin(), script.end(), image.bytes(layout::kScriptText, script.size()).begin());
    const CheckReport report = checkImageContents(image, "a.img");
    ASSERT_EQ(report.lines.size(), 2u);
    EXPECT_NE(report.lines[0].find("entryEffect"), std::string::npos) << report.lines[0];
    EXPECT_EQ(report.lines[1], "a.img: script byte 4: Ts 5 is outside 0 to 3");
}

}  // namespace
}  // namespace intro::authoring
