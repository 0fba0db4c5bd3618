// What the build makes of the command lines, used as a user would: the
// manual pages read with man, the bash completion in bash, an install into
// a prefix of its own and the programs run from there, the first run of
// ./play, the libraries' chatter kept off standard error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;

class CommandLineEndToEnd : public IntroplayTest {
   protected:
    static std::string built(const std::string& name) {
        return std::string(INTRO_BINARY_DIR "/") + name;
    }
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(CommandLineEndToEnd, ManualPagesReadCleanlyAndHoldEveryOption) {
    struct Page {
        const char* program;
        std::vector<const char*> holds;
    };
    const Page pages[] = {
        {"introplay",
         {"introplay - play DOS-era VGA intro images", "SYNOPSIS", "introplay [IMAGE] [OPTIONS]",
          "--headless", "--key-at SECONDS", "--screenshot SECONDS:PNG", "--write-image FILE",
          "--verbose", "Exit status", "SEE ALSO", "introbuild(1)"}},
        {"introbuild",
         {"introbuild - make, check, unpack and package intro images",
          "introbuild build MANIFEST", "--dos PROGRAM", "introbuild dos IMAGE -o PROGRAM", "-o, --output IMAGE", "--allow-findings",
          "introbuild extract IMAGE DIR", "--force", "introbuild standalone IMAGE -o PROGRAM",
          "--player PLAYER", "authoring.md", "introplay(1)"}},
    };
    for (const Page& page : pages) {
        const std::string file = built("man/") + page.program + ".1";
        ASSERT_TRUE(fs::exists(file)) << file;
        // groff's warnings (a bad request, a line it cannot break) are on.
        const Result r = shell("MANWIDTH=80 man --warnings -P cat -l '" + file + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << page.program;
        // As words: man justifies its lines with extra spaces.
        std::string words;
        for (const char c : r.out)
            if (!(c == ' ' && !words.empty() && words.back() == ' ')) words += c;
        for (const char* part : page.holds)
            EXPECT_TRUE(contains(words, part)) << part << "\n" << r.out;
        // The page carries the program's version.
        const Result version = shell("'" + built(page.program) + "' --version");
        const std::string number = version.out.substr(version.out.find(' ') + 1);
        EXPECT_TRUE(contains(words, "introplayer " + number.substr(0, number.size() - 1))) << words;
    }
}

// Completes the last word of `words` as bash would, with the completion
// script `script` loaded; the candidates, one a line.
std::string completionScript(const std::string& script, const std::string& words) {
    return "source '" + script + "'; COMP_WORDS=(" + words +
           "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _${COMP_WORDS[0]}; printf '%s\\n' "
           "\"${COMPREPLY[@]}\"";
}

TEST_F(CommandLineEndToEnd, BashCompletesCommandsOptionsAndTheirValues) {
    fs::create_directories(path("folder"));
    std::ofstream(path("a.img")) << "x";
    // Only these, and the script itself, which ends in .sh.
    const struct {
        const char* program;
        const char* words;
        const char* candidates;
    } cases[] = {
        {"introbuild", "introbuild bu", "build\n"},
        {"introbuild", "introbuild \"\"",
         "new\nbuild\ncheck\nextract\nstandalone\npreview\nhtml\ndos\nsong\ncolours\nhelp\n"},
        {"introbuild", "introbuild build --al", "--allow-findings\n--allow-outside\n"},
        {"introbuild", "introbuild build m.toml -o a.", "a.img\n"},
        {"introbuild", "introbuild extract a.img \"\"", "folder\n"},  // the project's folder
        {"introbuild", "introbuild help st", "standalone\n"},
        {"introplay", "introplay --scr", "--screenshot\n--screenshot-size\n"},
        {"introplay", "introplay --wav = a", "a.img\n"},
        {"introplay", "introplay --until \"\"", "\n"},  // a number of seconds: nothing to offer
        {"introplay", "introplay a", "a.img\n"},
    };
    for (const auto& c : cases) {
        std::ofstream(path("complete.sh"))
            << completionScript(built("completion/") + c.program, c.words);
        const Result r = shell("bash complete.sh");
        EXPECT_EQ(r.status, 0) << c.words << ": " << r.err;
        EXPECT_EQ(r.out, c.candidates) << c.words;
    }
}

TEST_F(CommandLineEndToEnd, AnInstallIntoAPrefixWorksFromThere) {
    const std::string prefix = path("prefix").string();
    const Result install =
        shell("cmake --install '" INTRO_BINARY_DIR "' --prefix '" + prefix + "'");
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    for (const char* file :
         {"bin/introplay", "bin/introbuild", "share/man/man1/introplay.1",
          "share/man/man1/introbuild.1", "share/bash-completion/completions/introplay",
          "share/bash-completion/completions/introbuild", "share/doc/introplayer/README.md",
          "share/doc/introplayer/authoring.md", "share/doc/introplayer/image-format.md",
          "share/doc/introplayer/decisions.md",
          "share/doc/introplayer/examples/showcase/manifest.toml",
          "share/doc/introplayer/examples/showcase.img"})
        EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;

    // The installed programs by their bare names, as the documents use them.
    const std::string path = "PATH='" + prefix + "/bin':\"$PATH\" ";
    const Result made = shell(
        path + "introbuild new p && " + path + "introbuild build p/manifest.toml -o p.img && " +
        path + "introbuild check p.img && " + path + "introbuild standalone p.img -o p.run");
    EXPECT_EQ(made.status, 0) << made.err;
    // build's budget line, then check's summary.
    EXPECT_TRUE(made.out.starts_with("p.img: palette ")) << made.out;
    EXPECT_TRUE(made.out.ends_with("\np.img: no findings\n")) << made.out;
    // The standalone player took the introplay beside introbuild.
    const Result standalone = shell("./p.run --headless --key-at 5");
    const Result played = shell(path + "introplay p.img --headless --key-at 5");
    EXPECT_EQ(standalone.status, 0) << standalone.err;
    EXPECT_GT(played.out.size(), 2u);
    EXPECT_EQ(standalone.out, played.out);
    const Result showcase = shell(path + "introplay --headless --key-at 5 '" + prefix +
                                  "/share/doc/introplayer/examples/showcase.img'");
    EXPECT_TRUE(contains(showcase.out, "Showcase - made with introbuild"))
        << showcase.out << showcase.err;

    // man finds the pages beside the programs on the PATH, and
    // bash-completion the completion under the same prefix.
    const Result man = shell(path + "MANWIDTH=80 man -P cat introbuild");
    EXPECT_EQ(man.status, 0) << man.err;
    EXPECT_TRUE(contains(man.out, "introbuild dos IMAGE -o PROGRAM")) << man.out;
    if (fs::exists("/usr/share/bash-completion/bash_completion")) {
        const Result loaded =
            shell("XDG_DATA_DIRS='" + prefix +
                  "/share' bash -c 'source /usr/share/bash-completion/bash_completion; "
                  "__load_completion introbuild && complete -p introbuild'");
        EXPECT_EQ(loaded.out, "complete -F _introbuild introbuild\n") << loaded.err;
    }
}

TEST_F(CommandLineEndToEnd, PlayRunsTheShowcaseUnlessGivenAnImage) {
    // What ./play runs, and introplay beside it.
    const std::string showcase = built("introplay-showcase");
    ASSERT_TRUE(fs::exists(showcase));
    const Result first =
        shell("'" + showcase + "' --headless --key-at 20 --screenshot 10:shot.png");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(contains(first.out, "Showcase - made with introbuild")) << first.out;
    const Result builtIn = shell("'" + built("introplay") + "' --headless --key-at 20");
    EXPECT_TRUE(contains(builtIn.out, "Moonlight Bridge - see you soon!!")) << builtIn.out;
    // An image on the command line wins over the appended showcase.
    ASSERT_EQ(shell("'" + built("introplay") + "' --write-image bare.img").status, 0);
    const Result given = shell("'" + showcase + "' bare.img --headless --key-at 20");
    EXPECT_TRUE(contains(given.out, "Moonlight Bridge - see you soon!!")) << given.out;
    const std::string play = slurp(INTRO_SOURCE_DIR "/play");
    EXPECT_TRUE(contains(play, "exec \"$build/introplay-showcase\" \"$@\"")) << play;
}

TEST_F(CommandLineEndToEnd, TheLibrariesChatterOnlyWhenAskedTo) {
    // A window on SDL's dummy display and ALSA with a card that is not
    // there: ALSA complains in lines of its own, the player in one. (In a
    // sanitized build the libraries' allocations at exit are not the
    // player's to answer for.)
    const std::string run =
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa "
        "LSAN_OPTIONS=detect_leaks=0 "
        "ALSA_CARD=no-such-card '" +
        built("introplay") + "' --key-at 0.1";
    const Result quiet = shell(run);
    if (contains(quiet.err, "window player is not built in")) GTEST_SKIP() << quiet.err;
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    const auto lines = e2e::lines(quiet.err);
    ASSERT_EQ(lines.size(), 1u) << quiet.err;
    EXPECT_EQ(lines[0].rfind("introplay: no audio", 0), 0u) << quiet.err;

    const Result verbose = shell(run + " --verbose");
    EXPECT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_TRUE(contains(verbose.err, "ALSA lib")) << verbose.err;
    EXPECT_TRUE(contains(verbose.err, lines[0])) << verbose.err;
}

}  // namespace
