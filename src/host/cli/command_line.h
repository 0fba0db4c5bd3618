// The command lines of introplay and introbuild, declared once and parsed by
// CLI11, with the conventions both programs share:
// - -h and --help on every command, --version on the program;
// - every mistake is one line on standard error that starts with the
//   program's name ("introplay: --until is given twice"), with "did you mean"
//   for a mistyped option or command;
// - an option that is not declared repeatable is refused when given twice;
// - the help lists every option with its text, laid out for help2man, which
//   makes the manual pages from it at build time;
// - the bash completion is made from the same declarations.
// An option is one call here, its help text with it: the help, the manual
// page and the completion follow from it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/files/usage_error.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace host {

namespace cli {

// Checks and keeps one value; throws UsageError for a bad one.
using Take = std::function<void(const std::string& value)>;

struct Binding;

// A program, or one of its subcommands. `names` are as CLI11 takes them:
// "--wav", "-o,--output". `value` names the value in the help and says how
// the shell completes it: DIR completes directories; SECONDS, N, WxH and the
// other figures (completionOf in command_line.cpp) complete nothing; FILE,
// IMAGE, PROGRAM and any other name complete file names.
class Command {
   public:
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    ~Command();

    // A switch that sets `into`.
    Command& flag(const std::string& names, bool& into, const std::string& help);
    // An option with one value, given at most once.
    Command& option(const std::string& names, const std::string& value, const std::string& help,
                    Take take);
    Command& option(const std::string& names, const std::string& value, const std::string& help,
                    std::optional<std::string>& into);
    Command& option(const std::string& names, const std::string& value, const std::string& help,
                    std::optional<std::filesystem::path>& into);
    // An option the command cannot do without: "-o is missing" when left out.
    Command& required(const std::string& names, const std::string& value, const std::string& help,
                      std::optional<std::string>& into);
    // An option that may be given any number of times; `take` is called for
    // each value, in the order given.
    Command& repeatable(const std::string& names, const std::string& value, const std::string& help,
                        Take take);
    // The next positional argument, required unless `optional`.
    Command& argument(const std::string& name, const std::string& help, Take take,
                      bool optional = false);
    Command& argument(const std::string& name, const std::string& help,
                      std::vector<std::string>& into, bool optional = false);
    // The options declared after this are listed under `heading` in the help.
    Command& group(const std::string& heading);
    // The paragraphs the help ends with (where to read more, exit status).
    Command& footer(const std::string& text);
    // A subcommand, with the line that sums it up in its parent's help.
    Command& command(const std::string& name, const std::string& summary);

    const std::string& name() const { return name_; }

   private:
    friend class CommandLine;
    friend struct Help;
    friend struct Completion;
    Command(CLI::App& app, std::string name, std::string path, std::string summary);
    Binding& add(const std::string& names, const std::string& value, const std::string& help);

    CLI::App& app_;
    std::string name_;     // "build"; the program's name for the program
    std::string path_;     // "introbuild build"
    std::string summary_;  // one line
    std::string footer_;
    std::string group_ = "Options";
    std::vector<std::unique_ptr<Binding>> bindings_;
    std::vector<std::unique_ptr<Command>> commands_;
};

// What a command line asks for.
struct Parsed {
    std::string command;              // the subcommand chosen; empty for none
    std::optional<std::string> text;  // the help or version asked for: print it and exit 0
};

// One program's command line.
class CommandLine {
   public:
    // `description` is the help's first paragraph; `version` the line
    // --version prints.
    CommandLine(const std::string& program, const std::string& description,
                const std::string& version);
    ~CommandLine();

    Command& root() { return *root_; }

    // Parses the arguments after the program's name and keeps their values
    // through the declarations' targets. Throws UsageError.
    Parsed parse(const std::vector<std::string>& args);

    // The help of the program, or of one subcommand.
    std::string help(const std::string& command = "");
    // The help of the program followed by that of every subcommand (what
    // --help-all prints, and what the manual page is made from).
    std::string helpAll();
    // A bash completion script for the program (what the hidden option
    // --bash-completion prints; the build installs it).
    std::string bashCompletion();

   private:
    void finish();
    const Command& find(const std::string& command) const;
    std::vector<std::string> commandNames() const;  // in the order declared
    std::vector<const Binding*> builtIns(const Command& c) const;
    [[noreturn]] void fail(const Command& c, const std::string& message) const;
    void checkInlineValues(const std::vector<std::string>& args) const;
    void checkExtras(const Command& c, const std::vector<std::string>& extras) const;
    void checkCounts(const Command& c) const;
    void apply(const Command& c) const;

    std::unique_ptr<CLI::App> app_;
    std::unique_ptr<Command> root_;
    std::string version_;
    std::unique_ptr<Binding> helpFlag_, helpAllFlag_, versionFlag_;  // as the help lists them
    CLI::Option* completion_ = nullptr;
    std::optional<std::string> helpTopic_;  // of the help command
    bool finished_ = false;
};

}  // namespace cli
}  // namespace host
