// The conventions every command line of the project follows, on a small
// program of their own: values kept, one-line errors in the program's words,
// repeats refused, suggestions, the help and the completion made from the
// declarations.
#include "host/cli/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using host::cli::CommandLine;

// A command line with every kind of declaration the tests need: flag, repeatable, required,
// optional, grouped and positional. parse() writes into these members, and the tests read them
// from there afterwards. The lambda for --tag captures `this`, so a copied Toy would still push
// its tags into the one it was copied from; each test builds its own in place. The targets stand
// before `line`, so they are constructed before it and outlive it.
struct Toy {
    bool fast = false;
    std::vector<std::string> tags, positional;
    std::optional<std::string> output, level;
    bool force = false;
    CommandLine line{"toy", "Does toy things.", "toy 1.2"};

    Toy() {
        auto& root = line.root();
        root.flag("--fast", fast, "go fast")
            .repeatable("-t,--tag", "NAME", "a tag; repeatable",
                        [this](const std::string& v) { tags.push_back(v); })
            .footer("Exit status: 0 always.");
        // The wording here is tested too. The error for a missing -o quotes the help only up to
        // its semicolon, "(the file to write)", while the help page prints all of it. The
        // completion offers files after -o FILE but nothing after --level N.
        root.command("make", "makes a thing from a source")
            .argument("SOURCE", "the source file", positional)
            .required("-o,--output", "FILE", "the file to write; its folder must exist", output)
            .option("--level", "N", "how hard to try", level)
            .group("Danger")
            .flag("--force", force, "replace what is there");
        // Both arguments append to the one vector, so their order on the command line is what
        // tells FROM from DIR: {"-odd", "dir"} is source, then folder.
        root.command("copy", "copies a thing into a folder")
            .argument("FROM", "what to copy", positional)
            .argument("DIR", "where to", positional);
    }
};

TEST(CommandLineTest, ValuesReachTheirTargets) {
    Toy toy;
    // Each way of attaching a value occurs once: "-t a" apart, "--tag=b" with an equals sign,
    // "-oout.bin" joined to the short name. Root options stand before the command word, the
    // command's own after it.
    const auto parsed = toy.line.parse({"--fast", "-t", "a", "--tag=b", "make", "src.txt",
                                        "-oout.bin", "--level", "-3", "--force"});
    EXPECT_EQ(parsed.command, "make");
    EXPECT_FALSE(parsed.text);
    EXPECT_TRUE(toy.fast);
    EXPECT_EQ(toy.tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(toy.positional, (std::vector<std::string>{"src.txt"}));
    EXPECT_EQ(toy.output, "out.bin");
    EXPECT_EQ(toy.level, "-3");  // a value may start with a dash
    EXPECT_TRUE(toy.force);

    // "--" ends the options. Without it "-odd" would be read as an option, and copy declares none.
    Toy dashes;
    dashes.line.parse({"copy", "--", "-odd", "dir"});
    EXPECT_EQ(dashes.positional, (std::vector<std::string>{"-odd", "dir"}));
}

// The text before the mistake tells where it was found: "toy: " alone, or "toy: make: " once a
// command is being read. A near miss such as "mkae" gets one suggestion; "zzz", which is close to
// nothing, gets the list instead. An option that belongs to another command is named as such, and
// a repeat is reported as "-o" even where the second one was spelled --output.
TEST(CommandLineTest, MistakesAreOneLineInTheProgramsWords) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "toy: no command given (the commands: make, copy, help; toy --help describes them)"},
        {{"mkae"}, "toy: unknown command \"mkae\"; did you mean \"make\"?"},
        {{"zzz"}, "toy: unknown command \"zzz\" (the commands: make, copy, help)"},
        {{"--fats", "make"}, "toy: unknown option \"--fats\"; did you mean \"--fast\"?"},
        {{"-x"}, "toy: unknown option \"-x\" (toy --help lists the options)"},
        {{"make", "s", "-o", "f", "--zap"},
         "toy: make: unknown option \"--zap\" (toy make --help lists the options)"},
        {{"copy", "a", "b", "--force"},
         "toy: copy: unknown option \"--force\" (it is an option of make)"},
        {{"make", "s"}, "toy: make: -o is missing (the file to write)"},
        {{"make", "-o", "f"}, "toy: make: SOURCE is missing (the source file)"},
        {{"make", "s", "-o"}, "toy: make: -o needs a value"},
        {{"make", "s", "--output="}, "toy: --output needs a value"},
        {{"make", "s", "-o", "f", "--output", "g"}, "toy: make: -o is given twice"},
        {{"--fast", "--fast", "make", "s", "-o", "f"}, "toy: --fast is given twice"},
        {{"make", "s", "-o", "f", "--force", "--force"}, "toy: make: --force is given twice"},
        {{"--fast=yes", "make"}, "toy: --fast takes no value"},
        {{"make", "s", "t", "-o", "f"}, "toy: make: only one source can be given (s and t)"},
        {{"copy", "a", "b", "c"}, "toy: copy: \"c\" is one argument too many (toy copy FROM DIR)"},
        {{"copy", "a", "b", "make"}, "toy: copy: \"make\" is one argument too many (toy copy FROM DIR)"},
        {{"help", "mkae"}, "toy: help: unknown command \"mkae\"; did you mean \"make\"?"},
    };
    // A new Toy for each case, since tags and positionals pile up in the vectors and would carry
    // over from one command line to the next.
    for (const auto& [args, line] : cases) {
        Toy toy;
        try {
            toy.line.parse(args);
            ADD_FAILURE() << line << ": accepted";
        } catch (const host::UsageError& e) {
            // The whole message is compared, so a trailing newline or any change of wording fails
            // here.
            EXPECT_EQ(e.what(), line);
        }
    }
}

TEST(CommandLineTest, HelpAndVersionAreAnswersNotRuns) {
    // Gives the text that parse() answers with, or "(none)" where the command line would be a run;
    // no expected text looks like that, so a missing answer shows up in the failure message.
    const auto answer = [](const std::vector<std::string>& args) {
        Toy toy;
        return toy.line.parse(args).text.value_or("(none)");
    };
    EXPECT_EQ(answer({"--version"}), "toy 1.2\n");
    const std::string top = answer({"-h"});
    EXPECT_EQ(top, answer({"--help"}));
    EXPECT_EQ(top, answer({"help"}));
    // rfind with position 0 can match only at the very start, so this means "begins with".
    EXPECT_EQ(top.rfind("Usage: toy COMMAND [OPTIONS]\nDoes toy things.\n", 0), 0u) << top;
    // Descriptions begin 27 characters into the line, whatever stands before them: 2 of indent, 19
    // for "make SOURCE -o FILE" and 6 spaces here; 2, 14 and 11 for "-t, --tag NAME" below. An
    // option without a short name is indented by 6, so that the long names line up.
    EXPECT_NE(top.find("\n  make SOURCE -o FILE      makes a thing from a source\n"),
              std::string::npos)
        << top;
    EXPECT_NE(top.find("\n  -t, --tag NAME           a tag; repeatable\n"), std::string::npos)
        << top;
    EXPECT_NE(top.find("\n      --fast               go fast\n"), std::string::npos) << top;
    EXPECT_NE(top.find("\nExit status: 0 always.\n"), std::string::npos) << top;
    // The option works, as the completion test shows, but the help leaves it out.
    EXPECT_EQ(top.find("--bash-completion"), std::string::npos) << top;

    // A command's help, however it is asked for, even with its required
    // parts missing.
    const std::string make = answer({"make", "--help"});
    EXPECT_EQ(make, answer({"help", "make"}));
    // A required option is spelled out in the usage line, ahead of [OPTIONS]. The summary is the
    // declared one with a capital and a full stop added.
    EXPECT_EQ(
        make.rfind("Usage: toy make SOURCE -o FILE [OPTIONS]\nMakes a thing from a source.\n", 0),
        0u)
        << make;
    EXPECT_NE(make.find("\nArguments:\n  SOURCE                   the source file\n"),
              std::string::npos)
        << make;
    EXPECT_NE(make.find("\n  -o, --output FILE        the file to write; its folder must exist\n"),
              std::string::npos)
        << make;
    EXPECT_NE(make.find("\nDanger:\n      --force              replace what is there\n"),
              std::string::npos)
        << make;

    // Everything on one page, each command a section of its own.
    const std::string all = answer({"--help-all"});
    // The page opens with the complete top-level help, unchanged.
    EXPECT_EQ(all.rfind(top, 0), 0u);
    EXPECT_NE(all.find("\ntoy make SOURCE -o FILE [OPTIONS]:\n  Makes a thing from a source.\n"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("\ntoy copy FROM DIR [OPTIONS]:\n"), std::string::npos) << all;
    // No help line may be wider than 80, counted in bytes without the newline. `start` moves past
    // each newline found; text after the last newline would not be measured.
    for (const std::string& text : {top, make, all}) {
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
    }
}

TEST(CommandLineTest, CompletionKnowsEveryCommandAndOption) {
    Toy toy;
    const std::string script = toy.line.parse({"--bash-completion"}).text.value_or("");
    EXPECT_NE(script.find("complete -F _toy toy\n"), std::string::npos) << script;
    // "help" is never declared by Toy, yet it is completed like the declared commands.
    EXPECT_NE(script.find("compgen -W 'make copy help'"), std::string::npos) << script;
    EXPECT_NE(script.find("-o --output --level --force -h --help"), std::string::npos) << script;
    // A file after -o, nothing after --level (a figure), a folder as the
    // second argument of copy.
    EXPECT_NE(script.find("        -o|--output) compopt -o filenames"), std::string::npos)
        << script;
    // The ":" does nothing and the return leaves COMPREPLY alone, so no files are suggested where
    // a number is wanted.
    EXPECT_NE(script.find("        --level) :; return ;;"), std::string::npos) << script;
    // Arguments are counted from 0, so case 1 is DIR, and compgen -d lists directories only.
    EXPECT_NE(
        script.find(
            "        1) compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -d"),
        std::string::npos)
        << script;
}

}  // namespace
