// Runs the built introplay binary as a user would, in a directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/test_directory.h"

namespace e2e {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

using test_files::slurp;

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A run refused as a user should see it: exit status 2 and one line on
// standard error that says `says`.
inline ::testing::AssertionResult refusedInOneLine(const Result& r, const std::string& says) {
    if (r.status != 2)
        return ::testing::AssertionFailure() << "exit status " << r.status << ": " << r.err;
    const std::vector<std::string> err = lines(r.err);
    if (err.size() != 1)
        return ::testing::AssertionFailure() << err.size() << " lines on standard error: " << r.err;
    if (err[0].find(says) == std::string::npos)
        return ::testing::AssertionFailure()
               << "\"" << err[0] << "\" does not say \"" << says << "\"";
    return ::testing::AssertionSuccess();
}

inline uint32_t le32(const std::string& b, size_t at) {
    const auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])); };
    return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}

class IntroplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = freshTestDirectory("introplay_e2e");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs introplay in the test's directory, with no display to open a window on.
    Result run(const std::string& args) {
        return shell("env -u DISPLAY -u WAYLAND_DISPLAY '" INTRO_BINARY_DIR "/introplay' " + args);
    }
    // Runs a shell command in the test's directory.
    Result shell(const std::string& command) {
        const std::string line = "cd '" + dir_.string() + "' && { " + command + "; } >stdout.txt 2>stderr.txt";
        const int raw = std::system(line.c_str());
        Result r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(dir_ / "stdout.txt");
        r.err = slurp(dir_ / "stderr.txt");
        fs::remove(dir_ / "stdout.txt");
        fs::remove(dir_ / "stderr.txt");
        return r;
    }
    fs::path path(const std::string& name) const { return dir_ / name; }

    fs::path dir_;
};

}  // namespace e2e
