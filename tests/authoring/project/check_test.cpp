/*
 * Tests how manifest text becomes a Manifest and how the checker reports on one. Messages about a
 * manifest carry the line and column of the key or value at fault. The project check runs over
 * inputs held in memory and gathers its findings as text lines, while the image check works on
 * finished image bytes and places a script fault by its byte offset.
 */
#include <gtest/gtest.h>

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
    EXPECT_EQ(m.script, std::string("proj/s.txt"));
    EXPECT_EQ(m.song, std::string("proj/t.mid"));
    EXPECT_EQ(m.midi.track, 2u);
    EXPECT_EQ(m.fonts.at(4), std::string("proj/f.psf"));

    // An unknown key is placed at the key, a wrong value at the value: in script = 3 the 3 stands
    // in column 10. banana resembles no key, so it gets no suggestion.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"scrpit = \"s.txt\"", "line 1, column 1: unknown key 'scrpit'; did you mean 'script'?"},
        {"[fonts]\nslot7 = \"f.psf\"", "line 2, column 1: unknown key 'fonts.slot7'; did you mean 'fonts.slot3'?"},
        {"banana = 1", "line 1, column 1: unknown key 'banana'"},
        {"script = 3", "line 1, column 10: 'script' must be a file name in quotes"},
        {"[song]\ntrack = -1", "line 2, column 9: 'song.track' must be a whole number 0 to 65535"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(errorOf([&] { parseManifest(text, "."); }), message);
    // Here the syntax itself is broken, so the test holds only the line number and leaves the
    // wording free.
    EXPECT_NE(errorOf([] { parseManifest("script = ", "."); }).find("line 1"), std::string::npos);
}

TEST(ProjectCheck, ListsLintFindingsAndUnusableInputsOfAManifest) {
    const auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    MemoryInputs inputs;
    inputs.files["project/script.txt"] = bytes("Hello [Tf 9]\nworld [M 1]\n");
    inputs.files["project/tune.mml"] = bytes("T120 C D Q");
    const Manifest m = parseManifest("script = \"script.txt\"\n[song]\nmml = \"tune.mml\"\n", "project");
    const CheckReport report = checkManifestInputs(m, inputs);
    EXPECT_TRUE(report.unusable);
    EXPECT_EQ(report.status(), 2);
    // The unusable input comes first, then the script's findings. The tune that fails to parse
    // adds no notes, so M 1 is reported as well.
    EXPECT_EQ(report.lines, (std::vector<std::string>{
                                "line 3, column 1: song.mml: project/tune.mml: line 1, column 10: unknown MML "
                                "command 'Q'",
                                "project/script.txt: line 1, column 11: font slot 9 is outside 0 to 7",
                                "project/script.txt: line 2, column 7: M 1 turns the music on, but the song has no notes",
                            }));
}

TEST(ProjectCheck, AnImageReportsItsLimitsAndItsScript) {
    IntroImage image = makeDefaultImage();
    EXPECT_TRUE(checkImageContents(image, "a.img").lines.empty());
    layout::kEntryEffect.set(image, 7);
    const std::string script = "[Ts 5][END]";
    // Only the first 11 bytes are overwritten, so the new script needs its own [END]. Offsets
    // count from 0: the 5 of [Ts 5] is byte 4.
    std::copy(script.begin(), script.end(), image.bytes(layout::kScriptText, script.size()).begin());
    const CheckReport report = checkImageContents(image, "a.img");
    ASSERT_EQ(report.lines.size(), 2u);
    EXPECT_NE(report.lines[0].find("entryEffect"), std::string::npos) << report.lines[0];
    EXPECT_EQ(report.lines[1], "a.img: script byte 4: Ts 5 is outside 0 to 3");
}

}  // namespace
}  // namespace intro::authoring
