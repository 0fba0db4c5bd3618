// What the programs need to start: the C and C++ runtimes alone. FFmpeg's
// libraries and SDL are opened when a recording or a window asks for them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "e2e/tool_process.h"
#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;

// The sonames a program lists as NEEDED, from readelf; empty when it fails.
std::set<std::string> neededLibraries(const fs::path& program, bool& read) {
    std::set<std::string> needed;
    FILE* pipe = ::popen(("readelf -d '" + program.string() + "' 2>/dev/null").c_str(), "r");
    if (!pipe) return needed;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    read = ::pclose(pipe) == 0;
    const std::string mark = "Shared library: [";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        const size_t start = at + mark.size();
        needed.insert(text.substr(start, text.find(']', start) - start));
    }
    return needed;
}

TEST(LibrariesTest, IntroplayAndTheStandalonePlayerNeedOnlyTheRuntimes) {
    // The sanitizers' runtimes come with a sanitized build.
    const std::set<std::string> runtimes{"libstdc++.so.6", "libm.so.6",    "libgcc_s.so.1",
                                         "libc.so.6",      "libasan.so.8", "libubsan.so.1"};
    int checked = 0;
    for (const char* name : {"introplay", "introplay-showcase"}) {
        const fs::path program = fs::path(INTRO_BINARY_DIR) / name;
        if (!fs::exists(program)) continue;
        bool read = false;
        const std::set<std::string> needed = neededLibraries(program, read);
        if (!read) GTEST_SKIP() << "readelf (binutils) is needed to read " << program;
        EXPECT_TRUE(needed.count("libc.so.6")) << program;
        for (const std::string& library : needed)
            EXPECT_TRUE(runtimes.count(library)) << program << " needs " << library;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
