// introbuild preview in a real window (Xvfb): a saved change to the script
// plays at once from the same moment; a broken one is reported in the
// editor's form while the last good build plays on; the window plays on
// while a slow picture builds.
#include <gtest/gtest.h>
#include <zlib.h>

#include <regex>
#include <set>
#include <string>

#include "authoring/cli/commands.h"
#include "e2e/x_display.h"
#include "support/fnv_hash.h"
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

// A new project in dir/project; what went wrong, if anything.
std::string newProject(const fs::path& dir) {
    std::ostringstream out, err;
    const int status =
        intro::authoring::runIntrobuild({"new", (dir / "project").string()}, "introbuild", out, err);
    return status == 0 ? "" : err.str();
}

// introbuild preview of that project, once its window is up (else -1).
pid_t startPreview(const XServer& x, const fs::path& dir) {
    const fs::path binary = fs::path(INTRO_BINARY_DIR) / "introbuild";
    const pid_t preview = x.start(
        {binary.string(), "preview", (dir / "project" / "manifest.toml").string()}, dir, "preview");
    if (preview > 0 && !x.waitForWindow("introbuild preview", dir)) {
        kill(preview, SIGKILL);
        waitFor(preview, 10s);
        return -1;
    }
    return preview;
}

TEST(PreviewEndToEndTest, ASavedChangePlaysFromTheSameMomentAndABrokenOneLeavesTheLastPlaying) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(onPath("xdotool"));
    const fs::path dir = freshTestDirectory("introbuild-preview-e2e");
    XServer x(dir);
    ASSERT_TRUE(x.running()) << slurp(dir / "xvfb.err");

    ASSERT_EQ(newProject(dir), "");
    const fs::path scriptFile = dir / "project" / "script.txt";
    save(scriptFile, script(4));

    const auto started = std::chrono::steady_clock::now();
    const pid_t preview = startPreview(x, dir);
    ASSERT_GT(preview, 0) << slurp(dir / "preview.err");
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

// A picture that takes a while to read: 8192 x 8192 (the largest allowed),
// Adam7-interlaced, every row Paeth-filtered, its pattern compressing small.
std::string slowPng() {
    constexpr uint32_t kSide = 8192;
    const auto chunk = [](std::string type, const std::string& data) {
        std::string out(4, '\0');
        for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(data.size() >> (24 - 8 * i));
        const std::string body = type + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                static_cast<uInt>(body.size()));
        out += body;
        for (int i = 0; i < 4; ++i) out += static_cast<char>(crc >> (24 - 8 * i));
        return out;
    };
    std::string header = chunk("IHDR", std::string("\0\0\x20\0\0\0\x20\0\x08\x02\0\0\x01", 13));
    std::string pattern(3 * kSide + 192, '\0');
    for (size_t x = 0; x < pattern.size(); ++x) pattern[x] = static_cast<char>(x * 7 + x / 13);
    z_stream z{};
    deflateInit(&z, 1);
    std::string compressed;
    std::vector<unsigned char> buffer(1 << 16);
    const auto put = [&](const std::string& bytes, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z.avail_in = static_cast<uInt>(bytes.size());
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            compressed.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    const uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& [x0, y0, dx, dy] : passes) {
        const uint32_t width = (kSide - x0 + dx - 1) / dx, height = (kSide - y0 + dy - 1) / dy;
        for (uint32_t y = 0; y < height; ++y)
            put("\x04" + pattern.substr((y * 37) % 64 * 3, 3 * width), Z_NO_FLUSH);
    }
    put("", Z_FINISH);
    deflateEnd(&z);
    return "\x89PNG\r\n\x1a\n" + header + chunk("IDAT", compressed) + chunk("IEND", "");
}

std::string windowName(const XServer& x, const fs::path& dir) {
    if (x.run({"xdotool", "search", "--name", "introbuild preview", "getwindowname"}, dir) != 0)
        return "";
    return slurp(dir / "tool.out");
}

// While the slow picture builds, the title says so and the intro plays on:
// the screen grabbed meanwhile keeps changing (the running lights cycle, the
// text scrolls). Then the new build takes over.
TEST(PreviewEndToEndTest, TheWindowPlaysOnWhileASlowPictureBuilds) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(onPath("xdotool"));
    const fs::path dir = freshTestDirectory("introbuild-preview-slow-e2e");
    XServer x(dir);
    ASSERT_TRUE(x.running()) << slurp(dir / "xvfb.err");
    ASSERT_EQ(newProject(dir), "");
    const pid_t preview = startPreview(x, dir);
    ASSERT_GT(preview, 0) << slurp(dir / "preview.err");
    // The intro's picture is up (the built-in one's steel is 232-239, its sky dark).
    ASSERT_TRUE(waitUntil([&] { return count(x.grab(dir), 0) < 1280 * 1024 - 100'000; }))
        << slurp(dir / "preview.err");

    save(dir / "project" / "picture.png", slowPng());
    std::set<uint64_t> seen;
    size_t grabs = 0;
    const bool reloaded = waitUntil(
        [&] {
            if (slurp(dir / "preview.err").find("reloaded") != std::string::npos) return true;
            if (windowName(x, dir).find("loading the change") == std::string::npos) return false;
            const ScreenGrab grab = x.grab(dir);
            if (grab.pixels.empty()) return false;
            ++grabs;
            seen.insert(test_hash::fnv1a64(grab.pixels.data(), grab.pixels.size() * 4));
            return false;
        },
        60s);
    ASSERT_TRUE(reloaded) << slurp(dir / "preview.err");
    EXPECT_GE(seen.size(), 3u) << grabs << " grabs while the picture built";
    RecordProperty("grabs_while_building", static_cast<int>(grabs));
    EXPECT_EQ(windowName(x, dir).find("loading"), std::string::npos);

    // Closed while the picture builds again: the window goes at once, the
    // preview once the build is done.
    save(dir / "project" / "picture.png", slowPng());
    ASSERT_TRUE(waitUntil([&] {
        return windowName(x, dir).find("loading the change") != std::string::npos;
    })) << slurp(dir / "preview.err");
    kill(preview, SIGTERM);
    EXPECT_TRUE(waitUntil([&] {
        return x.run({"xdotool", "search", "--onlyvisible", "--name", "introbuild preview"}, dir) !=
               0;
    }));
    int status = 0;
    EXPECT_EQ(waitpid(preview, &status, WNOHANG), 0) << "the window stayed until the build ended";
    EXPECT_EQ(waitFor(preview, 30s), 0) << slurp(dir / "preview.err");
    EXPECT_NE(slurp(dir / "preview.err").find("ending once the change under way has loaded"),
              std::string::npos)
        << slurp(dir / "preview.err");
    fs::remove_all(dir);
}

}  // namespace
