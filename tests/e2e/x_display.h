// What the end-to-end tests of the window need: programs started with their
// output in files, an X server of their own (Xvfb), and its screen as pixels.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/file_bytes.h"

extern char** environ;

namespace e2e_x {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a program; its output goes to the given files.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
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
inline int waitFor(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

using test_files::slurp;

// Waits until `holds()` does; false after `guard`. The guard is only against
// a hang: a busy machine can delay any one step of a run, so tests wait for
// what they expect rather than for a set time.
template <class Condition>
bool waitUntil(const Condition& holds, std::chrono::milliseconds guard = 30s) {
    for (const auto asked = std::chrono::steady_clock::now(); !holds();) {
        if (std::chrono::steady_clock::now() - asked > guard) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The screen of an X server as `xwd -root` writes it: a big-endian header,
// a colour map, then ZPixmap rows of 24- or 32-bit pixels with masks for red,
// green and blue (Xvfb packs 24-bit pixels into rows as long as 32-bit ones).
// Empty when the file is not of that kind.
struct ScreenGrab {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
};

inline ScreenGrab readXwd(const fs::path& file) {
    const std::string b = slurp(file);
    const auto card = [&](size_t field) {
        const size_t at = 4 * field;
        if (at + 4 > b.size()) return uint32_t{0};
        return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
               uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
    };
    const uint32_t headerSize = card(0), format = card(2), width = card(4), height = card(5);
    const uint32_t byteOrder = card(7), bitsPerPixel = card(11), bytesPerLine = card(12);
    const uint32_t redMask = card(14), greenMask = card(15), blueMask = card(16),
                   colours = card(19);
    const size_t start = size_t{headerSize} + 12 * size_t{colours};
    const uint32_t bytesPerPixel = bitsPerPixel / 8;
    ScreenGrab grab;
    if (format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) ||
        bytesPerLine < bytesPerPixel * width || b.size() < start + size_t{bytesPerLine} * height)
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
            grab.pixels.push_back(channel(v, redMask) << 16 | channel(v, greenMask) << 8 |
                                  channel(v, blueMask));
        }
    return grab;
}

// An X server of the test's own. The server picks a display number that is
// free (-displayfd) and says which, so that tests that run at once never
// share one.
class XServer {
   public:
    XServer(const fs::path& dir) {
        int channel[2];
        if (pipe(channel) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (dir / "xvfb.out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (dir / "xvfb.err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The read end closed first: it may be fd 3 itself, which the
        // write end then takes.
        posix_spawn_file_actions_addclose(&actions, channel[0]);
        posix_spawn_file_actions_adddup2(&actions, channel[1], 3);
        // -noreset: the server otherwise resets whenever its last client
        // leaves (each xdotool run), and a program that connects just then
        // finds no display.
        std::vector<std::string> args = {"Xvfb",         "-displayfd", "3",   "-screen", "0",
                                         "1280x1024x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(channel[1]);
        // The number comes once the server listens (a loaded machine can take seconds).
        std::string number;
        pollfd wait{channel[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&wait, 1, 20000) == 1 && read(channel[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(channel[0]);
        if (number.empty()) {
            stop();
            return;
        }
        display_ = ":" + number;
        if (!waitUntil([&] { return run({"xdotool", "getdisplaygeometry"}, dir) == 0; }, 10s))
            stop();
    }
    ~XServer() { stop(); }
    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; }
    // Starts a program with a window on this display and SDL's dummy audio;
    // its output goes to dir/<name>.out and dir/<name>.err. In a sanitized
    // build the X and GL libraries' own allocations at exit are not the
    // program's to answer for.
    pid_t start(const std::vector<std::string>& args, const fs::path& dir,
                const std::string& name) const {
        return spawn(
            args, {"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy", "LSAN_OPTIONS=detect_leaks=0"},
            dir / (name + ".out"), dir / (name + ".err"));
    }
    // Whether a window whose title holds `title` appears within ten seconds.
    bool waitForWindow(const std::string& title, const fs::path& dir) const {
        return waitUntil([&] { return run({"xdotool", "search", "--name", title}, dir) == 0; });
    }
    // What the screen shows now.
    ScreenGrab grab(const fs::path& dir) const {
        if (run({"xwd", "-root", "-silent", "-out", (dir / "screen.xwd").string()}, dir) != 0)
            return {};
        return readXwd(dir / "screen.xwd");
    }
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

}  // namespace e2e_x
