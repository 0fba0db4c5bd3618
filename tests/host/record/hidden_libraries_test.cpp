// introplay where FFmpeg's libraries or SDL are not installed: each is
// hidden in a mount namespace of the test's own (a bind mount of /dev/null
// over the library), so the program finds a file that does not load.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/hidden_libraries.h"
#include "e2e/tool_process.h"
#include "support/test_directory.h"

#include <SDL.h>

namespace {

namespace fs = std::filesystem;

using e2e::libraryOf;

// introplay with `args`, the libraries `hidden` in a mount namespace.
e2e::ToolEnd runHidden(const std::vector<std::string>& hidden, const std::vector<std::string>& args,
                       const fs::path& dir) {
    std::vector<std::string> command =
        e2e::withLibrariesHidden(hidden, fs::path(INTRO_BINARY_DIR) / "introplay", args);
    const std::string unshare = command.front();
    command.erase(command.begin());
    return e2e::runTool(unshare, command, dir, dir / "capture");
}

TEST(HiddenLibrariesTest, WithoutFfmpegRecordingSaysWhatItNeedsAndPlayingGoesOn) {
    const std::string avformat = libraryOf(reinterpret_cast<const void*>(&avformat_version));
    const std::string sdl = libraryOf(reinterpret_cast<const void*>(&SDL_GetVersion));
    ASSERT_FALSE(avformat.empty());
    ASSERT_FALSE(sdl.empty());
    const fs::path dir = freshTestDirectory("introplay-hidden-libraries");
    fs::create_directories(dir / "capture");
    if (runHidden({avformat}, {"--version"}, dir).code != 0)
        GTEST_SKIP() << "no mount namespace here (unshare -m needs root or user namespaces)";

    const e2e::ToolEnd record = runHidden(
        {avformat}, {"--headless", "--until", "2", "--record", (dir / "run.mp4").string()}, dir);
    EXPECT_EQ(record.code, 2);
    EXPECT_EQ(record.err, e2e::ffmpegMissingLine());
    EXPECT_FALSE(fs::exists(dir / "run.mp4"));

    // Neither FFmpeg nor SDL: headless plays as ever; the window says what it needs.
    const fs::path shot = dir / "shot.png";
    const e2e::ToolEnd play = runHidden(
        {avformat, sdl}, {"--headless", "--until", "3", "--screenshot", "2:" + shot.string()}, dir);
    EXPECT_EQ(play.code, 0) << play.err;
    EXPECT_TRUE(fs::exists(shot));
    const e2e::ToolEnd window = runHidden({avformat, sdl}, {"--until", "1"}, dir);
    EXPECT_EQ(window.code, 2);
    EXPECT_EQ(window.err,
              "introplay: the window needs SDL 2: apt-get install libsdl2-2.0-0; use --headless to "
              "play without a window\n");
}

}  // namespace
