// introbuild's command line as a user meets it: the help of each command,
// the version, the line printed for each mistake, the line check ends with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/cli/commands.h"
#include "host/files/image_files.h"
#include "image/default_image.h"

namespace intro::authoring {
namespace {

namespace fs = std::filesystem;

// Runs introbuild inside the test process and compares exit status, standard output and standard
// error with the text expected. The helper below collects these three for one argument list, and
// the tests work only on what it returns. They follow a command line through asking for help,
// through mistakes in the arguments, and through a check that succeeds. Most of the wording is
// compared exactly, so changing a message in a command means changing it here too.
struct Outcome {
    int status;
    std::string out, err;
};

// Both streams are string streams, so a test can tell which of the two a message went to, and the
// exit status is the return value of the call.
Outcome introbuild(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runIntrobuild(args, INTRO_BINARY_DIR "/introbuild", out, err);
    return {status, out.str(), err.str()};
}

TEST(IntrobuildCommandLine, VersionAndHelpOfEveryCommand) {
    const Outcome version = introbuild({"--version"});
    EXPECT_EQ(version.status, 0);
    // regex_match has to cover the whole output: digits, one dot, digits and a single line end.
    // "introbuild 1.2" with its line end passes; "introbuild 1.2.3" does not.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("introbuild [0-9]+\\.[0-9]+\n")))
        << version.out;

    const Outcome top = introbuild({"--help"});
    EXPECT_EQ(top.status, 0);
    EXPECT_EQ(top.err, "");
    // The trailing space in an entry makes sure the words end there and a description follows on
    // the same line. The entry for standalone ends in a line end instead, so its usage has to fill
    // the line.
    for (const char* line :
         {"  new DIR ", "  build MANIFEST ", "  dos IMAGE -o PROGRAM ", "  check FILE ", "  extract IMAGE DIR ",
          "  standalone IMAGE -o PROGRAM\n", "  help [COMMAND] "})
        EXPECT_NE(top.out.find(line), std::string::npos) << line << "\n" << top.out;

    // Each command's help names every option it takes and where to read more.
    const std::pair<const char*, std::vector<const char*>> commands[] = {
        {"new", {"DIR ", "-v, --verbose "}},
        {"build", {"MANIFEST ", "-o, --output IMAGE ", "--dos PROGRAM ", "--allow-findings ", "-v, --verbose "}},
        {"check", {"FILE ", "-v, --verbose "}},
        {"extract", {"IMAGE ", "DIR ", "--force ", "-v, --verbose "}},
        {"standalone", {"IMAGE ", "-o, --output PROGRAM ", "--player PLAYER ", "-v, --verbose "}},
        {"html",
         {"IMAGE ", "-o, --output PAGE ", "--title TEXT ", "--description TEXT ", "--open-files ",
          "-v, --verbose "}},
        {"dos", {"IMAGE ", "-o, --output PROGRAM ", "-v, --verbose "}},
    };
    for (const auto& [command, options] : commands) {
        const Outcome help = introbuild({command, "--help"});
        EXPECT_EQ(help.status, 0) << command;
        // rfind with position 0 can only match at the start of the text, so this asks whether the
        // help begins with the usage line. The space after the command keeps a longer name from
        // matching.
        EXPECT_EQ(help.out.rfind(std::string("Usage: introbuild ") + command + " ", 0), 0u)
            << help.out;
        EXPECT_NE(help.out.find("  -h, --help "), std::string::npos) << help.out;
        for (const char* option : options)
            EXPECT_NE(help.out.find(option), std::string::npos) << option << "\n" << help.out;
        // One of the four documents is enough. The slash before the name and the full stop after
        // it belong to the text searched for.
        EXPECT_TRUE(help.out.find("/authoring.md.") != std::string::npos ||
                    help.out.find("/image-format.md.") != std::string::npos ||
                    help.out.find("/web.md.") != std::string::npos ||
                    help.out.find("/dos.md.") != std::string::npos)
            << help.out;
        // The three ways to ask for a command's help must give the same text, byte for byte.
        EXPECT_EQ(introbuild({"help", command}).out, help.out);
        EXPECT_EQ(introbuild({command, "-h"}).out, help.out);
    }
}

// Arguments are judged before the files they name matter: the test creates none of them, yet each
// message is about the arguments. The short and long spelling count as one option, so -v with
// --verbose is "given twice".
TEST(IntrobuildCommandLine, EachMistakeIsOneLineAndExit2) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{},
         "introbuild: no command given (the commands: new, build, check, extract, standalone, "
         "preview, html, dos, song, colours, help; introbuild --help describes them)"},
        {{"bild"}, "introbuild: unknown command \"bild\"; did you mean \"build\"?"},
        {{"chekc", "a.img"}, "introbuild: unknown command \"chekc\"; did you mean \"check\"?"},
        {{"build"}, "introbuild: build: MANIFEST is missing (the project's manifest, a TOML file)"},
        {{"build", "m.toml"},
         "introbuild: build: -o is missing (the image file to write), or --dos (the DOS program to write)"},
        {{"build", "m.toml", "-o"}, "introbuild: build: -o needs a value"},
        {{"build", "m.toml", "-o", "a.img", "-o", "b.img"}, "introbuild: build: -o is given twice"},
        {{"build", "m.toml", "-o", "a.img", "-v", "--verbose"},
         "introbuild: build: -v is given twice"},
        {{"build", "a.toml", "b.toml", "-o", "x.img"},
         "introbuild: build: only one manifest can be given (a.toml and b.toml)"},
        {{"build", "m.toml", "-o", "a.img", "--alow-findings"},
         "introbuild: build: unknown option \"--alow-findings\"; did you mean "
         "\"--allow-findings\"?"},
        {{"new"}, "introbuild: new: DIR is missing (the folder to make)"},
        {{"new", "p", "q"}, "introbuild: new: only one folder can be given (p and q)"},
        {{"new", "p", "--force"},
         "introbuild: new: unknown option \"--force\" (it is an option of extract)"},
        {{"check"}, "introbuild: check: FILE is missing (a project's manifest or an image file)"},
        {{"extract", "a.img"},
         "introbuild: extract: DIR is missing (the folder to write the project in)"},
        {{"extract", "a.img", "d", "e"},
         "introbuild: extract: \"e\" is one argument too many (introbuild extract IMAGE DIR)"},
        {{"standalone", "a.img"}, "introbuild: standalone: -o is missing (the program to write)"},
        {{"standalone", "a.img", "-o", "p", "--player", "x", "--player", "y"},
         "introbuild: standalone: --player is given twice"},
        {{"extract", "a.img", "d", "--force=yes"}, "introbuild: --force takes no value"},
        {{"help", "bild"}, "introbuild: help: unknown command \"bild\"; did you mean \"build\"?"},
    };
    for (const auto& [args, line] : cases) {
        const Outcome run = introbuild(args);
        EXPECT_EQ(run.status, 2) << line;
        // No expected line holds a line end of its own, so equality with one added proves that
        // exactly one line is printed.
        EXPECT_EQ(run.err, line + "\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST(IntrobuildCommandLine, CheckSaysSoWhenItFindsNothing) {
    // The process id in the name keeps test processes running at the same time from sharing the
    // file.
    const fs::path image =
        fs::temp_directory_path() / ("introbuild_cli_" + std::to_string(::getpid()) + ".img");
    host::saveImageFile(makeDefaultImage(), image);
    const Outcome quiet = introbuild({"check", image.string()});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, image.string() + ": no findings\n");
    EXPECT_EQ(quiet.err, "");
    // The option may stand before the file. It adds a line in front and leaves the closing line as
    // it was.
    const Outcome verbose = introbuild({"check", "-v", image.string()});
    EXPECT_EQ(verbose.out,
              "checking " + image.string() + "\n" + image.string() + ": no findings\n");
    fs::remove(image);
}

}  // namespace
}  // namespace intro::authoring
