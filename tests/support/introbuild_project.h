// introbuild's commands run in a project directory of each test's own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/cli/commands.h"
#include "host/files/image_files.h"
#include "image/image_file.h"
#include "support/test_directory.h"

namespace intro::authoring {

namespace fs = std::filesystem;
using host::loadImageFile;
using host::saveImageFile;

// What one introbuild command gave: its exit status and what it printed.
struct CommandRun {
    int status;
    std::string out, err;
};

inline CommandRun introbuild(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runIntrobuild(args, INTRO_BINARY_DIR "/introbuild", out, err);
    return {status, out.str(), err.str()};
}

// What a command printed, a line each.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A fresh directory for each test, removed after it.
class Project : public ::testing::Test {
   protected:
    void SetUp() override {
        dir_ = freshTestDirectory("introbuild_test");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Builds the manifest; the image when it built.
    std::optional<IntroImage> build(const std::string& manifest, CommandRun* run = nullptr) const {
        write("manifest.toml", manifest);
        fs::remove(dir_ / "out.img");
        const CommandRun r = introbuild({"build", path("manifest.toml"), "-o", path("out.img")});
        if (run) *run = r;
        if (r.status != 0) return std::nullopt;
        return loadImageFile(path("out.img"));
    }
    // extract -> build -> the same bytes.
    void expectRoundTrip(const IntroImage& image, const std::string& name) const {
        saveImageFile(image, path(name + ".img"));
        const CommandRun x = introbuild({"extract", path(name + ".img"), path(name)});
        ASSERT_EQ(x.status, 0) << x.err;
        const CommandRun b = introbuild({"build", path(name + "/manifest.toml"), "-o",
                                         path(name + "/again.img"), "--allow-findings"});
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(imageToBytes(loadImageFile(path(name + "/again.img"))), imageToBytes(image))
            << name;
    }

    fs::path dir_;
};

}  // namespace intro::authoring
