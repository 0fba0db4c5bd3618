// F9 in the window where FFmpeg's libraries are not installed: the
// standalone player, which links none of them, says in one line what
// recording needs, and the intro plays on to the key that ends it. Xvfb
// gives it a window; a mount namespace hides the libraries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/hidden_libraries.h"
#include "e2e/tool_process.h"
#include "e2e/x_display.h"
#include "support/test_directory.h"

namespace {

using namespace e2e_x;

TEST(RecordingKeyEndToEndTest, WithoutFfmpegF9SaysWhatRecordingNeedsOnceAndTheIntroPlaysOn) {
#ifndef INTRO_RECORDS
    GTEST_SKIP() << "recording is not built in";
#else
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(onPath("xdotool")) << "xdotool is needed to send the keys";
    const fs::path player = fs::path(INTRO_BINARY_DIR) / "introplay-showcase";
    if (!fs::exists(player)) GTEST_SKIP() << "the showcase player is not built: " << player;
    const fs::path dir = freshTestDirectory("introplay-f9-without-ffmpeg");
    fs::create_directories(dir / "capture");
    const std::vector<std::string> ffmpeg = e2e::ffmpegLibraries();
    for (const std::string& library : ffmpeg) ASSERT_FALSE(library.empty());
    std::vector<std::string> check = e2e::withLibrariesHidden(ffmpeg, "/bin/true", {});
    const std::string unshare = check.front();
    check.erase(check.begin());
    if (e2e::runTool(unshare, check, dir, dir / "capture").code != 0)
        GTEST_SKIP() << "no mount namespace here (unshare -m needs root or user namespaces)";

    // The banner the showcase ends with, from a headless run.
    const e2e::ToolEnd headless =
        e2e::runTool(player, {"--headless", "--key-at", "3"}, dir, dir / "capture");
    ASSERT_EQ(headless.code, 0) << headless.err;
    const std::string banner = headless.out.substr(headless.out.find_last_of('\r') + 1);
    ASSERT_GT(banner.size(), 2u);

    XServer x(dir);
    ASSERT_TRUE(x.running()) << slurp(dir / "xvfb.err");
    // Started in the test's folder, where a recording would go.
    const std::string cwd = fs::current_path();
    fs::current_path(dir);
    const pid_t pid = x.start(e2e::withLibrariesHidden(ffmpeg, player, {}), dir, "player");
    fs::current_path(cwd);
    ASSERT_GT(pid, 0);
    const auto err = [&] { return slurp(dir / "player.err"); };
    ASSERT_TRUE(x.waitForWindow("introplay", dir)) << err();
    const auto press = [&](const char* key) {
        return x.run({"xdotool", "search", "--name", "introplay", "windowfocus", "--sync", "key", key},
                     dir);
    };

    ASSERT_EQ(press("F9"), 0);
    const std::string line = e2e::ffmpegMissingLine();
    EXPECT_TRUE(waitUntil([&] { return err().find(line) != std::string::npos; })) << err();

    // The intro plays on: the window's picture changes, and changes again.
    ScreenGrab last = x.grab(dir);
    ASSERT_FALSE(last.pixels.empty()) << slurp(dir / "tool.err");
    bool playing = true;
    for (int change = 1; playing && change <= 3; ++change) {
        playing = waitUntil([&] {
            ScreenGrab now = x.grab(dir);
            if (now.pixels.empty() || now.pixels == last.pixels) return false;
            last = std::move(now);
            return true;
        });
        EXPECT_TRUE(playing) << "the picture stood still after F9, change " << change;
    }

    // A key ends it as ever: exit 0, the banner, and nothing said but the line.
    ASSERT_EQ(press("space"), 0);
    EXPECT_EQ(waitFor(pid, 15s), 0) << err();
    const std::string out = slurp(dir / "player.out");
    EXPECT_NE(out.find(banner), std::string::npos) << "stdout: " << out << "\nexpected: " << banner;
    EXPECT_EQ(err(), line);
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".mp4") << entry.path();
    fs::remove_all(dir);
#endif
}

}  // namespace
