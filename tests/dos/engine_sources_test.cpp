// The DOS player is built from the very engine sources the Linux build
// compiles: each of them, and no other in its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "host/dos/program_writer.h"
#include "support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

// The sources of the engine library in the Linux build, as its compile
// commands name them, relative to src/ (or to the build for made ones).
std::set<std::string> linuxEngineSources() {
    const std::string commands = test_files::slurp(fs::path(INTRO_BINARY_DIR) / "compile_commands.json");
    std::set<std::string> sources;
    const std::regex entry(R"re("command": "[^"]*CMakeFiles/intro_engine\.dir/[^"]*",\s*"file": "([^"]+)")re");
    for (std::sregex_iterator i(commands.begin(), commands.end(), entry), end; i != end; ++i) {
        std::string file = (*i)[1];
        for (const std::string& root : {std::string(INTRO_SOURCE_DIR) + "/src/", std::string(INTRO_BINARY_DIR) + "/"})
            if (file.rfind(root, 0) == 0) file = file.substr(root.size());
        sources.insert(file);
    }
    return sources;
}

// The objects in the DOS engine archive, named after their sources'
// paths: image.cp437.o for image/cp437.cpp.
std::set<std::string> dosEngineSources() {
    std::istringstream members(test_files::slurp(fs::path(INTRO_BINARY_DIR) / "dos/engine_objects.txt"));
    std::set<std::string> sources;
    for (std::string member; std::getline(members, member);) {
        const size_t dot = member.find('.');
        sources.insert(member.substr(0, dot) + "/" + member.substr(dot + 1, member.size() - dot - 3) + ".cpp");
    }
    return sources;
}

TEST(DosBuild, CompilesEveryEngineSourceOfTheLinuxBuild) {
    if (!host::dos::dosPlayerBuiltIn()) GTEST_SKIP() << "the DOS player is not built (no clang, ld.lld or nasm)";
    const std::set<std::string> linux = linuxEngineSources();
    ASSERT_GT(linux.size(), 10u);
    EXPECT_TRUE(linux.count("core/run_intro.cpp"));
    EXPECT_EQ(dosEngineSources(), linux);
}

}  // namespace
