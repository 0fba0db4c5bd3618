/*
 * Checks how findings are put into the form editors jump to, and when a project still loads after
 * its files change. One test feeds editorStyle fixed strings. The other makes a project on disk
 * with runIntrobuild, then loads it through two ProjectSource objects that share a manifest but
 * differ in strictness. Each load reads the files as they stand at that moment, so the order of
 * the writes and loads matters.
 */
#include "authoring/cli/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "authoring/cli/commands.h"

namespace {

namespace fs = std::filesystem;
using intro::authoring::editorStyle;
using intro::authoring::ProjectSource;

TEST(PreviewTest, FindingsTakeTheFormEditorsJumpTo) {
    const std::pair<const char*, const char*> cases[] = {
        {"script.txt: line 3, column 7: no command", "script.txt:3:7: no command"},
        {"a b/manifest.toml: line 28, column 1: unknown key 'x'",
         "a b/manifest.toml:28:1: unknown key 'x'"},
        {"tune.mml: line 2: too long: line 9, column 1", "tune.mml:2: too long: line 9, column 1"},
        {"manifest.toml: script byte 12: no end", "manifest.toml: script byte 12: no end"},
        {"picture.png: cannot be read", "picture.png: cannot be read"},
        {"s.txt: line 1, column 6: U+03BB\ns.txt: line 4, column 2: U+4E2D",
         "s.txt:1:6: U+03BB\ns.txt:4:2: U+4E2D"},
    };
    for (const auto& [given, shown] : cases) EXPECT_EQ(editorStyle(given), shown);
}

TEST(PreviewTest, AProjectIsWatchedByEveryFileItNamesAndFindingsFailItsBuild) {
    const fs::path dir = fs::temp_directory_path() / ("preview_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::ostringstream out, err;
    ASSERT_EQ(intro::authoring::runIntrobuild({"new", dir.string()}, "introbuild", out, err), 0)
        << err.str();
    const fs::path manifest = dir / "manifest.toml";

    ProjectSource strict(manifest, false), lenient(manifest, true);
    std::ostringstream messages;
    ASSERT_TRUE(strict.load(messages)) << messages.str();
    std::vector<fs::path> inputs = strict.inputs();
    // The order of inputs() is left open, so the list is sorted before it is compared.
    std::sort(inputs.begin(), inputs.end());
    EXPECT_EQ(inputs, (std::vector<fs::path>{dir / "manifest.toml", dir / "picture.png",
                                             dir / "script.txt", dir / "song.mml"}));

    // The temporary stream closes at the end of the statement, so the new script is on disk before
    // load reads it.
    std::ofstream(dir / "script.txt") << "[Zz 1]text[END]";
    // Emptied so that the searches below see the text of this load alone.
    messages.str("");
    EXPECT_FALSE(strict.load(messages));
    EXPECT_FALSE(strict.unusable());
    EXPECT_NE(messages.str().find("script.txt:1:1: "), std::string::npos) << messages.str();
    EXPECT_NE(messages.str().find("the build before plays on"), std::string::npos)
        << messages.str();
    EXPECT_TRUE(lenient.load(messages));

    // A manifest that cannot be read: unusable, and still watched.
    std::ofstream(manifest) << "script = [";
    EXPECT_FALSE(strict.load(messages));
    EXPECT_TRUE(strict.unusable());
    const std::vector<fs::path> watched = strict.inputs();
    EXPECT_NE(std::find(watched.begin(), watched.end(), manifest), watched.end());
    fs::remove_all(dir);
}

}  // namespace
