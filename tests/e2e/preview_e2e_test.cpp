// introbuild preview in a real window (Xvfb): a saved change to the script
// plays at once from the same moment; a broken one is reported in the
// editor's form while the last good build plays on.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "authoring/cli/commands.h"
#include "e2e/x_display.h"
#include "support/test_directory.h"

namespace {

using namespace e2e_x;

// The text colours of the built-in palette: entries 4 and 2, in 8-bit levels.
constexpr uint32_t kRed = 0xAA0000, kGreen = 0x00AA00;

// Text in one colour over the whole band, so that a grab of the screen tells
// which script plays.
std::string script(int colour, const std::string& extra = "") {
    return "[Tc " + std::to_string(colour) + "]" + extra + std::string(200, 'W') + "[END]\n";
}

// Saved as editors do: a new file renamed over the old.
void save(const fs::path& file, const std::string& text) {
    const fs::path temporary = file.parent_path() / ("." + file.filename().string() + ".new");
    std::ofstream(temporary, std::ios::binary) << text;
    fs::rename(temporary, file);
}

size_t count(const ScreenGrab& grab, uint32_t colour) {
    return static_cast<size_t>(std::count(grab.pixels.begin(), grab.pixels.end(), colour));
}

TEST(PreviewEndToEndTest, ASavedChangePlaysFromTheSameMomentAndABrokenOneLeavesTheLastPlaying) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(onPath("xdotool"));
    const fs::path dir = freshTestDirectory("introbuild-preview-e2e");
    XServer x(dir);
    ASSERT_TRUE(x.running()) << slurp(dir / "xvfb.err");

    std::ostringstream out, err;
    ASSERT_EQ(intro::authoring::runIntrobuild({"new", (dir / "project").string()}, "introbuild",
                                              out, err),
              0)
        << err.str();
    const fs::path scriptFile = dir / "project" / "script.txt";
    save(scriptFile, script(4));

    const fs::path binary = fs::path(INTRO_BINARY_DIR) / "introbuild";
    const auto started = std::chrono::steady_clock::now();
    const pid_t preview = x.start(
        {binary.string(), "preview", (dir / "project" / "manifest.toml").string()}, dir, "preview");
    ASSERT_GT(preview, 0);
    ASSERT_TRUE(x.waitForWindow("introbuild preview", dir)) << slurp(dir / "preview.err");
    const auto grab = [&] { return x.grab(dir); };

    // Into the intro: the band shows the red text (from 2.4 s on).
    ScreenGrab before;
    EXPECT_TRUE(waitUntil([&] { return count(before = grab(), kRed) > 2000; }))
        << slurp(dir / "preview.err");
    EXPECT_EQ(count(before, kGreen), 0u);

    // The text in green: it shows without a restart of the preview. How soon
    // is a figure, recorded as shown_after_ms (bench/README.md), not a test.
    save(scriptFile, script(2));
    const auto saved = std::chrono::steady_clock::now();
    size_t green = 0;
    waitUntil([&] { return (green = count(grab(), kGreen)) >= 2000; });
    const auto took = std::chrono::steady_clock::now() - saved;
    ASSERT_GE(green, 2000u) << slurp(dir / "preview.err");
    RecordProperty(
        "shown_after_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));

    // And from the moment the old build stood at, not from the start.
    std::smatch moment;
    const std::string said = slurp(dir / "preview.err");
    ASSERT_TRUE(
        std::regex_search(said, moment, std::regex("reloaded, playing on from ([0-9]+\\.[0-9]{2}) s\n")))
        << said;
    const double from = std::stod(moment[1].str());
    const double wall = std::chrono::duration<double>(saved + took - started).count();
    EXPECT_GT(from, 2.0);
    EXPECT_LT(from, wall + 1.0);

    // A command that does not exist: the finding in the terminal, a notice in
    // the title, and the green text plays on.
    save(scriptFile, script(2, "[Zz 9]"));
    std::string finding;
    waitUntil([&] {
        std::smatch m;
        const std::string text = slurp(dir / "preview.err");
        if (std::regex_search(text, m, std::regex(".*script\\.txt:1:7: .*"))) finding = m.str();
        return !finding.empty();
    });
    EXPECT_NE(finding.find("no command"), std::string::npos) << slurp(dir / "preview.err");
    ASSERT_EQ(x.run({"xdotool", "search", "--name", "introbuild preview", "getwindowname"}, dir),
              0);
    EXPECT_NE(slurp(dir / "tool.out").find("failed"), std::string::npos) << slurp(dir / "tool.out");
    std::this_thread::sleep_for(300ms);
    const ScreenGrab after = grab();
    EXPECT_GT(count(after, kGreen), 2000u);
    EXPECT_NE(after.pixels, before.pixels);

    // Closing the window ends the preview.
    kill(preview, SIGTERM);
    EXPECT_EQ(waitFor(preview, 10s), 0) << slurp(dir / "preview.err");
    fs::remove_all(dir);
}

}  // namespace
