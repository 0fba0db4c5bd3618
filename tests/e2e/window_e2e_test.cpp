// The real introplay in a real window: an X server of its own (Xvfb), SDL's
// dummy audio, a key sent as an X event. Skips only where Xvfb is missing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/introplay_app.h"
#include "host/png_read.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a program; its output goes to the given files.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const fs::path& out, const fs::path& err) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status once the process ends within `timeout`, else -1 (killed).
int waitFor(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

std::string slurp(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The screen of an X server as `xwd -root` writes it: a big-endian header,
// a colour map, then ZPixmap rows of 24- or 32-bit pixels with masks for red,
// green and blue (Xvfb packs 24-bit pixels into rows as long as 32-bit ones).
// Empty when the file is not of that kind.
struct ScreenGrab {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
};

ScreenGrab readXwd(const fs::path& file) {
    const std::string b = slurp(file);
    const auto card = [&](size_t field) {
        const size_t at = 4 * field;
        if (at + 4 > b.size()) return uint32_t{0};
        return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
               uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
    };
    const uint32_t headerSize = card(0), format = card(2), width = card(4), height = card(5);
    const uint32_t byteOrder = card(7), bitsPerPixel = card(11), bytesPerLine = card(12);
    const uint32_t redMask = card(14), greenMask = card(15), blueMask = card(16), colours = card(19);
    const size_t start = size_t{headerSize} + 12 * size_t{colours};
    const uint32_t bytesPerPixel = bitsPerPixel / 8;
    ScreenGrab grab;
    if (format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) || bytesPerLine < bytesPerPixel * width ||
        b.size() < start + size_t{bytesPerLine} * height)
        return grab;
    const auto channel = [](uint32_t v, uint32_t mask) {
        while (mask && !(mask & 1)) v >>= 1, mask >>= 1;
        return v & mask & 0xFF;
    };
    grab.width = int(width), grab.height = int(height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = start + size_t{bytesPerLine} * y + bytesPerPixel * x;
            uint32_t v = 0;
            for (uint32_t i = 0; i < bytesPerPixel; ++i) {
                const uint32_t byte = uint8_t(b[at + i]);
                v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (bytesPerPixel - 1 - i));
            }
            grab.pixels.push_back(channel(v, redMask) << 16 | channel(v, greenMask) << 8 | channel(v, blueMask));
        }
    return grab;
}

class XServer {
public:
    XServer(const fs::path& dir) {
        for (int n = 90; n < 200 && pid_ < 0; ++n) {
            if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
                fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
                continue;
            display_ = ":" + std::to_string(n);
            pid_ = spawn({"Xvfb", display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {},
                         dir / "xvfb.out", dir / "xvfb.err");
            const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(n);
            for (int i = 0; i < 250 && !fs::exists(socket); ++i) std::this_thread::sleep_for(20ms);
            // The socket appears before the server takes clients; wait until
            // one is served (a loaded machine can take seconds).
            bool ready = false;
            for (int i = 0; i < 100 && !ready && fs::exists(socket); ++i) {
                ready = run({"xdotool", "getdisplaygeometry"}, dir) == 0;
                if (!ready) std::this_thread::sleep_for(100ms);
            }
            if (!ready) stop();
        }
    }
    ~XServer() { stop(); }
    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; }
    // Runs an X client to the end; its exit status.
    int run(const std::vector<std::string>& args, const fs::path& dir) const {
        const pid_t pid = spawn(args, {"DISPLAY=" + display_}, dir / "tool.out", dir / "tool.err");
        return pid < 0 ? -1 : waitFor(pid, 10s);
    }

private:
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitFor(pid_, 5s);
        }
        pid_ = -1;
    }
    pid_t pid_ = -1;
    std::string display_;
};

TEST(WindowEndToEndTest, PlaysInAWindowAndEndsOnAKeyWithTheBanner) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(onPath("xdotool")) << "xdotool is needed to send the key";
    const fs::path dir = fs::temp_directory_path() / ("introplay-window-e2e-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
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
    // In a sanitized build the X and GL libraries' own allocations at exit
    // are not the player's to answer for.
    const pid_t player = spawn({binary.string()},
                               {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy", "LSAN_OPTIONS=detect_leaks=0"},
                               dir / "player.out", dir / "player.err");
    fs::current_path(cwd);
    ASSERT_GT(player, 0);

    bool shown = false;
    for (int i = 0; i < 100 && !shown; ++i) {
        shown = x.run({"xdotool", "search", "--name", "introplay"}, dir) == 0;
        if (!shown) std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(shown) << slurp(dir / "player.err");
    // Well into the picture, a screenshot of the window with F12 (taken by
    // the player, not passed to the intro), then the key that ends it.
    std::this_thread::sleep_for(6s);
    ASSERT_EQ(x.run({"xdotool", "search", "--name", "introplay", "windowfocus", "--sync", "key", "F12"}, dir), 0);
    const fs::path shot = dir / "introplay-0001.png";
    for (int i = 0; i < 100 && !fs::exists(shot); ++i) std::this_thread::sleep_for(50ms);
    // And what the X server shows of the window.
    ASSERT_EQ(x.run({"xwd", "-root", "-silent", "-out", (dir / "screen.xwd").string()}, dir), 0);
    ASSERT_EQ(x.run({"xdotool", "search", "--name", "introplay", "windowfocus", "--sync", "key", "space"}, dir), 0);
    const int status = waitFor(player, 15s);

    EXPECT_EQ(status, 0) << slurp(dir / "player.err");
    const std::string out = slurp(dir / "player.out");
    EXPECT_NE(out.find(banner), std::string::npos) << "stdout: " << out << "\nexpected: " << banner;
    EXPECT_NE(slurp(dir / "player.err").find("screenshot saved as introplay-0001.png"), std::string::npos);

    // The screenshot shows the picture: most pixels as the headless run shows
    // them at about that time (the band and the cycled colours move).
    const auto got = test_png::readPng(shot.string());
    const auto want = test_png::readPng(reference);
    ASSERT_TRUE(got.ok);
    ASSERT_TRUE(want.ok);
    ASSERT_EQ(got.width, 320);
    ASSERT_EQ(got.height, 200);
    size_t same = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i) same += got.pixels[i] == want.pixels[i];
    EXPECT_GT(same, got.pixels.size() / 2);

    // On the X screen the picture fills a 4:3 area, integer-scaled, and its
    // pixels are the picture's: sample the middle of every fourth source pixel.
    const ScreenGrab screen = readXwd(dir / "screen.xwd");
    ASSERT_GT(screen.width, 0) << "xwd output not understood: " << fs::file_size(dir / "screen.xwd") << " bytes; " << slurp(dir / "tool.err");
    int left = screen.width, right = -1, top = screen.height, bottom = -1;
    for (int row = 0; row < screen.height; ++row)
        for (int column = 0; column < screen.width; ++column)
            if (screen.pixels[size_t(row) * screen.width + column] != 0)
                left = std::min(left, column), right = std::max(right, column), top = std::min(top, row),
                bottom = std::max(bottom, row);
    ASSERT_GE(right, left);
    const int shownWidth = right - left + 1, shownHeight = bottom - top + 1;
    EXPECT_EQ(shownWidth % 320, 0) << shownWidth;
    EXPECT_EQ(shownWidth * 3, shownHeight * 4) << shownWidth << " x " << shownHeight;
    size_t matching = 0, sampled = 0;
    for (int sy = 2; sy < 200; sy += 4)
        for (int sx = 2; sx < 320; sx += 4) {
            const int column = left + (2 * sx + 1) * shownWidth / 640;
            const int row = top + (2 * sy + 1) * shownHeight / 400;
            matching += screen.pixels[size_t(row) * screen.width + column] == got.pixels[size_t(sy) * 320 + sx];
            ++sampled;
        }
    EXPECT_GT(matching, sampled * 3 / 4) << matching << " of " << sampled;
    fs::remove_all(dir);
}

TEST(WindowEndToEndTest, NoDisplayIsOneLinePointingAtHeadless) {
    const fs::path dir = fs::temp_directory_path() / ("introplay-nodisplay-" + std::to_string(getpid()));
    fs::create_directories(dir);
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
