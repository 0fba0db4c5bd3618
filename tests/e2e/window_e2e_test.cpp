// The real introplay in a real window: an X server of its own (Xvfb), SDL's
// dummy audio, a key sent as an X event. Skips only where Xvfb is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "e2e/x_display.h"
#include "host/cli/introplay_app.h"
#include "host/files/image_files.h"
#include "image/default_image.h"
#include "image/layout.h"
#include "support/png_read.h"
#include "support/test_directory.h"

namespace {

using namespace e2e_x;

// Where the screen is not black: the picture in the window.
struct Area {
    int left = 0, top = 0, width = 0, height = 0;
};
Area shownArea(const ScreenGrab& screen) {
    int left = screen.width, right = -1, top = screen.height, bottom = -1;
    for (int row = 0; row < screen.height; ++row)
        for (int column = 0; column < screen.width; ++column)
            if (screen.pixels[size_t(row) * screen.width + column] != 0)
                left = std::min(left, column), right = std::max(right, column), top = std::min(top, row),
                bottom = std::max(bottom, row);
    if (right < left) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

TEST(WindowEndToEndTest, PlaysInAWindowAndEndsOnAKeyWithTheBanner) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(onPath("xdotool")) << "xdotool is needed to send the key";
    const fs::path dir = freshTestDirectory("introplay-window-e2e");
    XServer x(dir);
    ASSERT_TRUE(x.running()) << slurp(dir / "xvfb.err");

    // What the built-in intro shows after 6 s, and the banner it ends with,
    // from the headless recorder.
    std::ostringstream headlessOut, headlessErr;
    const std::string reference = (dir / "reference.png").string();
    ASSERT_EQ(host::runIntroplay({"--headless", "--screenshot", "6:" + reference, "--key-at", "8"}, headlessOut,
                                 headlessErr),
              0)
        << headlessErr.str();
    const std::string banner = headlessOut.str().substr(headlessOut.str().find_last_of('\r') + 1);
    ASSERT_GT(banner.size(), 2u);

    const fs::path binary = fs::path(INTRO_BINARY_DIR) / "introplay";
    const std::string cwd = fs::current_path();
    fs::current_path(dir);
    const pid_t player = x.start({binary.string()}, dir, "player");
    fs::current_path(cwd);
    ASSERT_GT(player, 0);
    ASSERT_TRUE(x.waitForWindow("introplay", dir)) << slurp(dir / "player.err");
    // Well into the picture (on a busy machine the intro may stand behind the
    // clock, so until the picture is in whole as well), a screenshot of the
    // window with F12 (taken by the player, not passed to the intro), then the
    // key that ends it.
    std::this_thread::sleep_for(6s);
    waitUntil([&] {
        const Area shown = shownArea(x.grab(dir));
        return shown.width > 0 && shown.width % 320 == 0 && shown.width * 3 == shown.height * 4;
    });
    ASSERT_EQ(x.run({"xdotool", "search", "--name", "introplay", "windowfocus", "--sync", "key", "F12"}, dir), 0);
    const fs::path shot = dir / "introplay-0001.png";
    waitUntil([&] { return fs::exists(shot); });
    // And what the X server shows of the window.
    ASSERT_EQ(x.run({"xwd", "-root", "-silent", "-out", (dir / "screen.xwd").string()}, dir), 0);
    ASSERT_EQ(x.run({"xdotool", "search", "--name", "introplay", "windowfocus", "--sync", "key", "space"}, dir), 0);
    const int status = waitFor(player, 15s);

    EXPECT_EQ(status, 0) << slurp(dir / "player.err");
    const std::string out = slurp(dir / "player.out");
    EXPECT_NE(out.find(banner), std::string::npos) << "stdout: " << out << "\nexpected: " << banner;
    EXPECT_NE(slurp(dir / "player.err").find("screenshot saved as introplay-0001.png"), std::string::npos);

    // The screenshot is the picture at the window's 4:3 size and shows the
    // picture: sampled at the middle of each source pixel, most pixels as the
    // headless run shows them at about that time (the band and the cycled
    // colours move).
    const auto got = test_png::readPng(shot.string());
    const auto want = test_png::readPng(reference);
    ASSERT_TRUE(got.ok);
    ASSERT_TRUE(want.ok);
    ASSERT_EQ(got.width % 320, 0) << got.width;
    ASSERT_EQ(got.width * 3, got.height * 4) << got.width << " x " << got.height;
    const auto at = [](const test_png::Picture& p, int sx, int sy) {
        return p.pixels[size_t((2 * sy + 1) * p.height / 400) * size_t(p.width) + size_t((2 * sx + 1) * p.width / 640)];
    };
    size_t same = 0;
    for (int sy = 0; sy < 200; ++sy)
        for (int sx = 0; sx < 320; ++sx) same += at(got, sx, sy) == want.pixels[size_t(sy) * 320 + size_t(sx)];
    EXPECT_GT(same, size_t{320 * 200 / 2});

    // On the X screen the picture fills a 4:3 area, integer-scaled, the size
    // of the screenshot, and its pixels are the screenshot's.
    const ScreenGrab screen = readXwd(dir / "screen.xwd");
    ASSERT_GT(screen.width, 0) << "xwd output not understood: " << fs::file_size(dir / "screen.xwd") << " bytes; " << slurp(dir / "tool.err");
    const auto [left, top, shownWidth, shownHeight] = shownArea(screen);
    ASSERT_GT(shownWidth, 0);
    EXPECT_EQ(shownWidth % 320, 0) << shownWidth;
    EXPECT_EQ(shownWidth * 3, shownHeight * 4) << shownWidth << " x " << shownHeight;
    EXPECT_EQ(shownWidth, got.width);
    EXPECT_EQ(shownHeight, got.height);
    size_t matching = 0, sampled = 0;
    for (int sy = 2; sy < 200; sy += 4)
        for (int sx = 2; sx < 320; sx += 4) {
            const int column = left + (2 * sx + 1) * shownWidth / 640;
            const int row = top + (2 * sy + 1) * shownHeight / 400;
            matching += screen.pixels[size_t(row) * screen.width + column] == at(got, sx, sy);
            ++sampled;
        }
    EXPECT_GT(matching, sampled * 3 / 4) << matching << " of " << sampled;
    fs::remove_all(dir);
}

TEST(WindowEndToEndTest, NoDisplayIsOneLinePointingAtHeadless) {
    const fs::path dir = freshTestDirectory("introplay-nodisplay");
    const fs::path binary = fs::path(INTRO_BINARY_DIR) / "introplay";
    const pid_t pid = spawn({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", binary.string()},
                            {}, dir / "out", dir / "err");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitFor(pid, 10s), 2);
    const std::string err = slurp(dir / "err");
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    fs::remove_all(dir);
}

}  // namespace

namespace {

using namespace e2e_x;

// introplay IMAGE --reload: another image saved over the file plays on from
// the same moment; a file that is not an image is reported and the last
// good one plays on.
TEST(WindowEndToEndTest, ReloadPlaysTheImageSavedOverItsFile) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(onPath("xdotool"));
    const fs::path dir = freshTestDirectory("introplay-reload-e2e");
    XServer x(dir);
    ASSERT_TRUE(x.running()) << slurp(dir / "xvfb.err");
    const fs::path image = dir / "intro.img";
    std::ostringstream out, err;
    ASSERT_EQ(host::runIntroplay({"--write-image", image.string()}, out, err), 0) << err.str();

    const pid_t player =
        x.start({(fs::path(INTRO_BINARY_DIR) / "introplay").string(), image.string(), "--reload"}, dir, "player");
    ASSERT_GT(player, 0);
    ASSERT_TRUE(x.waitForWindow("introplay", dir)) << slurp(dir / "player.err");
    const auto grab = [&] { return x.grab(dir); };
    const auto differing = [](const ScreenGrab& a, const ScreenGrab& b) {
        size_t n = 0;
        for (size_t i = 0; i < std::min(a.pixels.size(), b.pixels.size()); ++i) n += a.pixels[i] != b.pixels[i];
        return n;
    };
    const auto said = [&](const std::string& what) {
        return waitUntil([&] { return slurp(dir / "player.err").find(what) != std::string::npos; });
    };

    std::this_thread::sleep_for(3s);
    const ScreenGrab builtIn = grab();
    // The picture in other colours: its palette turned upside down.
    intro::IntroImage inverted = intro::makeDefaultImage();
    for (uint8_t& level : inverted.bytes(intro::layout::kPicturePalette, intro::layout::kPaletteSize))
        level = static_cast<uint8_t>(63 - level);
    host::saveImageFile(inverted, image);
    ASSERT_TRUE(said("reloaded, playing on from ")) << slurp(dir / "player.err");
    ScreenGrab reloaded;
    EXPECT_TRUE(waitUntil([&] {
        reloaded = grab();
        return differing(builtIn, reloaded) > builtIn.pixels.size() / 8;
    })) << "the new colours never showed";

    // Half an image: the reason on standard error; the new colours play on.
    std::ofstream(image, std::ios::binary) << std::string(1000, 'x');
    ASSERT_TRUE(said("not an image")) << slurp(dir / "player.err");
    std::this_thread::sleep_for(200ms);
    EXPECT_LT(differing(reloaded, grab()), builtIn.pixels.size() / 8);

    kill(player, SIGTERM);
    EXPECT_EQ(waitFor(player, 10s), 0) << slurp(dir / "player.err");
    fs::remove_all(dir);
}

}  // namespace

namespace {

using namespace e2e_x;

// The window ends as a close, exit 0 with its outputs written, whether
// another X client destroys it (xdotool windowclose) or SIGTERM comes.
TEST(WindowEndToEndTest, AWindowDestroyedByAnotherClientOrSigtermEndsAsAClose) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(onPath("xdotool")) << "xdotool is needed to close the window";
    const fs::path dir = freshTestDirectory("introplay-window-close");
    XServer x(dir);
    ASSERT_TRUE(x.running()) << slurp(dir / "xvfb.err");
    const fs::path binary = fs::path(INTRO_BINARY_DIR) / "introplay";
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "windowclose");
        const fs::path events = dir / "events.jsonl";
        fs::remove(events);
        const pid_t player = x.start({binary.string(), "--mute", "--events", events.string()}, dir, "player");
        ASSERT_GT(player, 0);
        ASSERT_TRUE(x.waitForWindow("introplay", dir)) << slurp(dir / "player.err");
        std::this_thread::sleep_for(1s);
        if (bySignal)
            kill(player, SIGTERM);
        else
            ASSERT_EQ(x.run({"xdotool", "search", "--all", "--pid", std::to_string(player), "--name",
                             "introplay", "windowclose"},
                            dir),
                      0);
        EXPECT_EQ(waitFor(player, 15s), 0) << slurp(dir / "player.err");
        EXPECT_EQ(slurp(dir / "player.err").find("X Error"), std::string::npos)
            << slurp(dir / "player.err");
        const std::string log = slurp(events);
        EXPECT_NE(log.find("\"type\": \"stop\"}\n"), std::string::npos) << log;
    }
    fs::remove_all(dir);
}

}  // namespace
