#include "host/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <set>
#include <sstream>

#include "host/text/closest_word.h"

namespace host::cli {

// One declared option or argument, tying the names shown to the user to CLI11's record of what was
// given. A flag writes through `flag`, the other kinds go through `take`. The built-in options are
// Bindings too, but without `option`, so code that reads counts or results must stay with a
// command's own bindings_.
struct Binding {
    enum class Kind { flag, value, repeatable, argument };
    Kind kind = Kind::value;
    std::vector<std::string> names;  // "-o", "--output"; an argument's one name ("MANIFEST")
    std::string value;               // "IMAGE"; empty for a flag
    std::string help;
    std::string group;
    bool required = false;
    // Belongs to the CLI::App. Null for the built-in options, which CLI11 reports by throwing
    // instead.
    CLI::Option* option = nullptr;
    // Points at the caller's variable, which must still exist when parse() runs.
    bool* flag = nullptr;
    Take take;

    // How messages name it: the first of its names, as the help lists it.
    const std::string& display() const { return names.front(); }
    // The match is exact, dashes included: "output" does not match "--output".
    bool named(const std::string& name) const {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // False for an argument: the completion uses this to find options whose next word is a value,
    // and an argument is itself that word.
    bool takesValue() const { return kind == Kind::value || kind == Kind::repeatable; }
};

namespace {

constexpr size_t kWidth = 80;       // of the help's lines
constexpr size_t kNameColumn = 27;  // where descriptions start

// "-o,--output" becomes {"-o", "--output"}. Spaces are not trimmed, so one after the comma would
// become part of the name. An empty string gives no names at all, while display() and the help
// read the first one, so a declaration needs at least one.
std::vector<std::string> splitNames(const std::string& names) {
    std::vector<std::string> out;
    std::istringstream in(names);
    for (std::string name; std::getline(in, name, ',');) out.push_back(name);
    return out;
}

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// "a, b, c"
std::string listed(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// What an argument's name stands for in a sentence: IMAGE an image, DIR a
// folder.
std::string nounOf(const std::string& name) {
    if (name == "DIR") return "folder";
    std::string noun = name;
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(noun.begin(), noun.end(), noun.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return noun;
}

// Words filled into lines of `width`, the first starting at `first` columns
// in (already written), the others indented by `indent`. Explicit line
// breaks in the text are kept.
std::string wrap(const std::string& text, size_t indent, size_t first, size_t width = kWidth) {
    // `column` counts what stands on the current line, including text the caller has already
    // written, and `lineStart` says that no word has been put there yet. Words are split at white
    // space, so runs of spaces shrink to one.
    std::string out;
    size_t column = first;
    bool lineStart = true;
    std::istringstream lines(text);
    bool firstLine = true;
    for (std::string line; std::getline(lines, line);) {
        // A line break in the text starts a new indented line however much room is left.
        if (!firstLine) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineStart = true;
        }
        firstLine = false;
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            // The 1 is the space before the word. At column 75 of 80 a word of four letters still
            // fits (75 + 1 + 4 = 80), one of five moves down. The first word of a line is exempt,
            // so a word wider than the line stands alone, unbroken, instead of leaving an empty
            // line before it.
            if (!lineStart && column + 1 + word.size() > width) {
                out += "\n" + std::string(indent, ' ');
                column = indent;
                lineStart = true;
            }
            if (!lineStart) {
                out += ' ';
                ++column;
            }
            out += word;
            column += word.size();
            lineStart = false;
        }
    }
    return out;
}

// "  NAME          description", the description wrapped in its column
// (on the next line when the name reaches into it).
std::string entry(const std::string& name, const std::string& description) {
    std::string out = "  " + name;
    if (description.empty()) return out + "\n";
    // Keeps at least two spaces between name and description. A name of 23 characters makes `out`
    // 25 long, and 25 + 2 = 27 still fits; with 24 the description moves to the next line.
    if (out.size() + 2 > kNameColumn) {
        out += "\n" + std::string(kNameColumn, ' ');
    } else {
        out += std::string(kNameColumn - out.size(), ' ');
    }
    return out + wrap(description, kNameColumn, kNameColumn) + "\n";
}

// Paragraphs separated by blank lines, each wrapped to the help's width and
// indented by `indent`.
std::string paragraphs(const std::string& text, size_t indent = 0) {
    std::string out;
    size_t start = 0;
    // The last paragraph sets `end` to the text's size, so the step of two moves `start` past it
    // and ends the loop. An empty text takes one round and yields nothing.
    while (start <= text.size()) {
        size_t end = text.find("\n\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        // Empty pieces, as from four line breaks in a row, are skipped, so paragraphs stay one
        // blank line apart.
        if (!paragraph.empty())
            out += (out.empty() ? "" : "\n") + std::string(indent, ' ') +
                   wrap(paragraph, indent, indent) + "\n";
        start = end + 2;
    }
    return out;
}

// A help text's first clause: what "X is missing" adds in parentheses.
std::string firstClause(const std::string& help) { return help.substr(0, help.find(';')); }

// How the shell completes a value of this name (see command_line.h).
enum class Completes { nothing, files, directories };

// Decides by the value's name alone, and anything not recognised completes file names. A new name
// for a figure therefore has to be added to the set, unless it contains a digit, which is enough
// to stop completion.
Completes completionOf(const std::string& value) {
    // Figures: times, counts, sizes, levels.
    static const std::set<std::string> figures = {"SECONDS", "SECONDS:PNG", "N",    "COUNT", "FPS",
                                                  "WxH",     "SIZE",        "RATE", "LEVEL", "NUMBER"};
    if (value == "DIR" || value == "FOLDER") return Completes::directories;
    if (figures.count(value) || value.find_first_of("0123456789") != std::string::npos)
        return Completes::nothing;
    return Completes::files;
}

}  // namespace

// ---- Declarations -------------------------------------------------------

Command::Command(CLI::App& app, std::string name, std::string path, std::string summary)
    : app_(app), name_(std::move(name)), path_(std::move(path)), summary_(std::move(summary)) {}

// Defined here because the header only forward-declares Binding, and destroying a unique_ptr needs
// the complete type.
Command::~Command() = default;

// Every declaration goes through here. The current heading is copied into the Binding, so a later
// group() leaves it alone. Bindings are held by pointer, so the returned reference stays valid as
// the list grows; the caller still has to set `option`, and `kind` when it is not a value.
Binding& Command::add(const std::string& names, const std::string& value, const std::string& help) {
    auto binding = std::make_unique<Binding>();
    binding->names = splitNames(names);
    binding->value = value;
    binding->help = help;
    binding->group = group_;
    bindings_.push_back(std::move(binding));
    return *bindings_.back();
}

// `into` is only ever set to true, by apply(); without the switch it keeps the value the caller
// gave it.
Command& Command::flag(const std::string& names, bool& into, const std::string& help) {
    Binding& b = add(names, "", help);
    b.kind = Binding::Kind::flag;
    b.flag = &into;
    b.option = app_.add_flag(names, help)->disable_flag_override();
    return *this;
}

// Nothing is passed to `take` while CLI11 parses. The values wait in the option until apply()
// hands them over.
Command& Command::option(const std::string& names, const std::string& value,
                         const std::string& help, Take take) {
    Binding& b = add(names, value, help);
    b.kind = Binding::Kind::value;
    b.take = std::move(take);
    // Every value is kept; a second one is refused after the parse, with the
    // option's own name.
    b.option = app_.add_option(names, help)
                   ->type_name(value)
                   ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    return *this;
}

Command& Command::option(const std::string& names, const std::string& value,
                         const std::string& help, std::optional<std::string>& into) {
    // The lambda holds a reference, so `into` must outlive the parse. It is left untouched when
    // the option is not given.
    return option(names, value, help, [&into](const std::string& v) { into = v; });
}

Command& Command::option(const std::string& names, const std::string& value,
                         const std::string& help, std::optional<std::filesystem::path>& into) {
    return option(names, value, help, [&into](const std::string& v) { into = v; });
}

Command& Command::required(const std::string& names, const std::string& value,
                           const std::string& help, std::optional<std::string>& into) {
    option(names, value, help, into);
    // option() has just appended this Binding, so it is the last one. CLI11 is not told that the
    // option is required: checkCounts() looks for it, so that the message can use the option's
    // name and help.
    bindings_.back()->required = true;
    return *this;
}

Command& Command::repeatable(const std::string& names, const std::string& value,
                             const std::string& help, Take take) {
    option(names, value, help, std::move(take));
    // Turning the kind from value to repeatable is what lifts the "given twice" check in
    // checkCounts(); CLI11 already keeps all values.
    bindings_.back()->kind = Binding::Kind::repeatable;
    return *this;
}

// A name without dashes makes CLI11 treat it as positional, and positionals are filled in the
// order declared. The one name serves as both name and value, and the group is always "Arguments",
// whatever group() was set to. As with required(), a missing argument is left for checkCounts() to
// report.
Command& Command::argument(const std::string& name, const std::string& help, Take take,
                           bool optional) {
    Binding& b = add(name, name, help);
    b.kind = Binding::Kind::argument;
    b.required = !optional;
    b.take = std::move(take);
    b.group = "Arguments";
    b.option = app_.add_option(name, help)->type_name(name);
    return *this;
}

Command& Command::argument(const std::string& name, const std::string& help,
                           std::vector<std::string>& into, bool optional) {
    // Values are appended, so anything already in `into` stays.
    return argument(
        name, help, [&into](const std::string& v) { into.push_back(v); }, optional);
}

Command& Command::group(const std::string& heading) {
    group_ = heading;
    return *this;
}

Command& Command::footer(const std::string& text) {
    footer_ = text;
    return *this;
}

// Returns the new subcommand, not this command, so calls chained after it declare options of the
// subcommand. The path grows with each level: "introbuild" and "build" give "introbuild build".
Command& Command::command(const std::string& name, const std::string& summary) {
    CLI::App* sub = app_.add_subcommand(name, summary);
    // Plain new, because the constructor is private and std::make_unique could not call it.
    commands_.push_back(
        std::unique_ptr<Command>(new Command(*sub, name, path_ + " " + name, summary)));
    return *commands_.back();
}

// ---- Help ----------------------------------------------------------------

struct Help {
    // What follows the path in a usage line: arguments in order, optional ones in brackets, then
    // the required options, then COMMAND if there are subcommands. An argument MANIFEST and a
    // required "-o,--output" with value IMAGE give " MANIFEST -o IMAGE". The leading space lets
    // callers append it directly, and it is empty when there is nothing to show.
    static std::string synopsis(const Command& c) {
        std::string out;
        for (const auto& b : c.bindings_)
            if (b->kind == Binding::Kind::argument)
                out += " " + (b->required ? b->value : "[" + b->value + "]");
        for (const auto& b : c.bindings_)
            if (b->kind != Binding::Kind::argument && b->required)
                out += " " + b->display() + " " + b->value;
        if (!c.commands_.empty()) out += " COMMAND";
        return out;
    }

    static std::string optionName(const Binding& b, bool shortsAligned) {
        std::string names;
        // The four spaces below are the width of "-o, ", which puts "--wav" under the "--output"
        // of "-o, --output".
        for (const std::string& n : b.names) names += (names.empty() ? "" : ", ") + n;
        // Long-only options line up under the long names of the others.
        if (shortsAligned && b.names.front().rfind("--", 0) == 0) names = "    " + names;
        return names + (b.value.empty() ? "" : " " + b.value);
    }

    // A subcommand's summary line, as a sentence.
    static std::string description(const Command& c) {
        std::string text = c.summary_;
        if (!text.empty()) text[0] = static_cast<char>(std::toupper(text[0]));
        if (!text.empty() && text.back() != '.') text += '.';
        return text;
    }

    // The built-in options first, as their group's first lines.
    static std::vector<const Binding*> everything(const Command& c,
                                                  const std::vector<const Binding*>& builtIns) {
        std::vector<const Binding*> all(builtIns.begin(), builtIns.end());
        // The built-ins carry the group "Options", so coming first here puts them at the top of
        // that group.
        for (const auto& b : c.bindings_) all.push_back(b.get());
        return all;
    }

    static bool anyShort(const std::vector<const Binding*>& all) {
        // Arguments are left out because their names have no dashes and would pass for short
        // options.
        return std::any_of(all.begin(), all.end(), [](const Binding* b) {
            return b->kind != Binding::Kind::argument && b->names.front().rfind("--", 0) != 0;
        });
    }

    static std::string entryOf(const Binding& b, bool shorts) {
        return entry(b.kind == Binding::Kind::argument ? b.value : optionName(b, shorts), b.help);
    }

    static std::string of(const Command& c, const std::vector<const Binding*>& builtIns) {
        std::string out = "Usage: " + c.path_ + synopsis(c) + " [OPTIONS]\n";
        out += paragraphs(description(c));
        const std::vector<const Binding*> all = everything(c, builtIns);
        const bool shorts = anyShort(all);
        // Groups in the order they first appear; the arguments first, the
        // built-in options with the first group of options.
        std::vector<std::string> groups = {"Arguments", "Options"};
        for (const Binding* b : all)
            if (std::find(groups.begin(), groups.end(), b->group) == groups.end())
                groups.push_back(b->group);
        for (const std::string& group : groups) {
            std::string lines;
            for (const Binding* b : all)
                if (b->group == group) lines += entryOf(*b, shorts);
            // A heading without entries is dropped, such as "Arguments" for a command that takes
            // none.
            if (!lines.empty()) out += "\n" + group + ":\n" + lines;
        }
        if (!c.commands_.empty()) {
            out += "\nCommands:\n";
            for (const auto& sub : c.commands_)
                out += entry(sub->name_ + synopsis(*sub), sub->summary_);
        }
        if (!c.footer_.empty()) out += "\n" + paragraphs(c.footer_);
        return out;
    }

    // A subcommand as a section of the program's whole help: a heading,
    // then its text indented under it (help2man makes a subsection of it).
    static std::string section(const Command& c, const std::vector<const Binding*>& builtIns) {
        std::string out =
            c.path_ + synopsis(c) + " [OPTIONS]:\n" + paragraphs(description(c), 2) + "\n";
        const std::vector<const Binding*> all = everything(c, builtIns);
        const bool shorts = anyShort(all);
        // Two passes put the arguments before the options. Group headings are left out here, since
        // the section already has a heading of its own.
        for (const bool arguments : {true, false})
            for (const Binding* b : all)
                if ((b->kind == Binding::Kind::argument) == arguments) out += entryOf(*b, shorts);
        if (!c.footer_.empty()) out += "\n" + paragraphs(c.footer_, 2);
        return out;
    }
};

// ---- Bash completion -----------------------------------------------------

struct Completion {
    // Joins names into a pattern for a bash case branch: "-o|--output".
    static std::string caseOf(const std::vector<std::string>& names) {
        std::string out;
        for (const std::string& n : names) out += (out.empty() ? "" : "|") + n;
        return out;
    }

    // The shell code that completes a value of this name.
    static std::string valueCode(const std::string& value, const Command& root) {
        // COMMAND is completed from the subcommands of `root`, so the help command offers its
        // siblings even though it has none itself.
        if (value == "COMMAND") {
            std::string names;
            for (const auto& c : root.commands_) names += (names.empty() ? "" : " ") + c->name_;
            return "COMPREPLY=($(compgen -W '" + names + "' -- \"$cur\"))";
        }
        switch (completionOf(value)) {
            case Completes::files:
                // `compopt -o filenames` has bash treat the replies as file names, with its
                // quoting and the slash after folders; its errors are hidden. mapfile takes one
                // reply per line, so a name with spaces stays whole.
                return "compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -f -- "
                       "\"$cur\")";
            case Completes::directories:
                return "compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -d -- "
                       "\"$cur\")";
            case Completes::nothing:
                break;
        }
        // The shell's no-op: the branch does nothing and COMPREPLY stays empty.
        return ":";
    }

    // Writes the body of one command's branch in the script. It relies on $cur, $prev and $n,
    // which bashCompletion() sets up before it, and tries three things in order: the value of the
    // option before the cursor, option names, then the argument at this position.
    static std::string of(const Command& c, const Command& root,
                          const std::vector<const Binding*>& builtIns) {
        std::ostringstream s;
        std::vector<const Binding*> all;
        for (const auto& b : c.bindings_) all.push_back(b.get());
        all.insert(all.end(), builtIns.begin(), builtIns.end());

        std::string options;
        s << "        case $prev in\n";
        for (const Binding* b : all) {
            if (b->kind == Binding::Kind::argument) continue;
            for (const std::string& n : b->names) options += (options.empty() ? "" : " ") + n;
            // Options with a value return from the shell function at once, so the word after them
            // is never completed as an option name or an argument.
            if (b->takesValue())
                s << "        " << caseOf(b->names) << ") " << valueCode(b->value, root)
                  << "; return ;;\n";
        }
        s << "        esac\n";
        s << "        if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W '" << options
          << "' -- \"$cur\")); return; fi\n";
        s << "        case $n in\n";
        // Counts from 0, as the script's $n does: it holds the number of arguments already
        // standing before the cursor.
        int position = 0;
        for (const Binding* b : all)
            if (b->kind == Binding::Kind::argument)
                s << "        " << position++ << ") " << valueCode(b->value, root) << " ;;\n";
        // While no command has been typed $n is still 0, so the first plain word completes to a
        // command name.
        if (!c.commands_.empty()) s << "        0) " << valueCode("COMMAND", c) << " ;;\n";
        s << "        esac\n";
        return s.str();
    }
};

// ---- The program ---------------------------------------------------------

CommandLine::CommandLine(const std::string& program, const std::string& description,
                         const std::string& version)
    : app_(std::make_unique<CLI::App>(description, program)), version_(version) {
    root_.reset(new Command(*app_, program, program, description));
    // The built-ins are kept apart from bindings_: the help and the completion list them, while
    // checkCounts() and apply() do not see them. CLI11 acts on them by throwing, which parse()
    // catches.
    const auto builtIn = [](const std::string& names, const std::string& help) {
        auto b = std::make_unique<Binding>();
        b->kind = Binding::Kind::flag;
        b->names = splitNames(names);
        b->help = help;
        b->group = "Options";
        return b;
    };
    helpFlag_ = builtIn("-h,--help", "this help");
    helpAllFlag_ = builtIn("--help-all", "the help of the program and of every command");
    versionFlag_ = builtIn("--version", "the program's name and version");
    // These settings are made before any subcommand can be declared, because CLI11 copies the help
    // flag and the allowance for extras to a subcommand when it is created.
    app_->set_help_flag("-h,--help", helpFlag_->help);
    app_->set_version_flag("--version", version_, versionFlag_->help);
    // Unknown options and arguments are kept and reported after the parse,
    // in the programs' own words.
    app_->allow_extras();
    // A second command name is an argument of the first, never a second command.
    app_->require_subcommand(0, 1);
    // The empty group hides the flag from CLI11's own help, and having no Binding keeps it out of
    // the help and the completion made here.
    completion_ = app_->add_flag("--bash-completion")->group("");
}

CommandLine::~CommandLine() = default;

// Adds what depends on whether the program has subcommands, which is known only once all
// declarations are made. The flag makes it run once, since a second "help" command would clash
// with the first. Subcommands have to be declared before this runs.
void CommandLine::finish() {
    if (finished_) return;
    finished_ = true;
    if (root_->commands_.empty()) return;
    app_->set_help_all_flag("--help-all", helpAllFlag_->help);
    root_->command("help", "shows the help of the program, or of one command")
        .argument(
            "COMMAND", "the command to describe", [this](const std::string& v) { helpTopic_ = v; },
            true);
}

// An unknown name, like the empty one, gives the program itself. parse() relies on this: it
// compares the result with the root to recognise an unknown topic.
const Command& CommandLine::find(const std::string& command) const {
    for (const auto& c : root_->commands_)
        if (c->name_ == command) return *c;
    return *root_;
}

std::vector<std::string> CommandLine::commandNames() const {
    std::vector<std::string> names;
    for (const auto& c : root_->commands_) names.push_back(c->name_);
    return names;
}

// Follows what is registered with CLI11: --version belongs to the program only, and --help-all
// exists only when there are subcommands. The pointers remain owned by this object.
std::vector<const Binding*> CommandLine::builtIns(const Command& c) const {
    if (&c != root_.get()) return {helpFlag_.get()};
    if (root_->commands_.empty()) return {helpFlag_.get(), versionFlag_.get()};
    return {helpFlag_.get(), helpAllFlag_.get(), versionFlag_.get()};
}

std::string CommandLine::help(const std::string& command) {
    finish();
    const Command& c = find(command);
    return Help::of(c, builtIns(c));
}

std::string CommandLine::helpAll() {
    finish();
    std::string out = help();
    for (const auto& c : root_->commands_) {
        // The help command appears in the list of commands but gets no section of its own.
        if (c->name_ == "help") continue;
        out += "\n" + Help::section(*c, builtIns(*c));
    }
    return out;
}

// The script first walks the words before the cursor to find the command and count its arguments,
// then branches to that command's code. For "introbuild build -o out.img" followed by a new word,
// "build" becomes $command, "-o" skips itself and "out.img", and $n is 0, so the first argument is
// completed.
std::string CommandLine::bashCompletion() {
    finish();
    const std::string& program = root_->name_;
    // Options with a value from the program and all its commands together, because the walk uses a
    // single pattern for all of them. Without it their values would be counted as arguments.
    std::vector<std::string> valued;
    const auto valuedOf = [&](const Command& c) {
        for (const auto& b : c.bindings_)
            if (b->takesValue()) valued.insert(valued.end(), b->names.begin(), b->names.end());
    };
    valuedOf(*root_);
    for (const auto& c : root_->commands_) valuedOf(*c);

    std::ostringstream s;
    s << "# bash completion for " << program << ", made from its own command line.\n"
      << "_" << program << "() {\n"
      << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      << "    # --option=value: bash splits it at the '='.\n"
      << "    if [[ $cur == = ]]; then cur=; elif [[ $prev == = ]]; then "
         "prev=${COMP_WORDS[COMP_CWORD-2]}; fi\n"
      << "    COMPREPLY=()\n"
      << "    # The command, and how many arguments stand before the word completed.\n"
      << "    local command= n=0 i=1 word\n"
      << "    while ((i < COMP_CWORD)); do\n"
      << "        word=${COMP_WORDS[i]}\n"
      << "        case $word in\n";
    // Left out when there are no such options, since an empty pattern is a syntax error in bash.
    // For "--output=x" bash passes three words, so the "=" is stepped over as well as the value.
    if (!valued.empty())
        s << "        " << Completion::caseOf(valued) << ")\n"
          << "            [[ ${COMP_WORDS[i+1]} == = ]] && ((i++))\n"
          << "            ((i++)) ;;\n";
    // Comes after the branch for options with values, because "-*" matches those too and would
    // leave their values to be counted as arguments.
    s << "        -*) ;;\n"
      << "        *) "
      << (root_->commands_.empty() ? "((n++))"
                                   : "if [[ -z $command ]]; then command=$word; else ((n++)); fi")
      << " ;;\n"
      << "        esac\n"
      << "        ((i++))\n"
      << "    done\n"
      << "    case $command in\n"
      << "    \"\")\n"
      << Completion::of(*root_, *root_, builtIns(*root_)) << "        ;;\n";
    for (const auto& c : root_->commands_)
        s << "    " << c->name_ << ")\n"
          << Completion::of(*c, *root_, builtIns(*c)) << "        ;;\n";
    s << "    esac\n"
      << "}\n"
      << "complete -F _" << program << " " << program << "\n";
    return s.str();
}

// Builds "introbuild: build: message", or "introbuild: message" when the mistake is the program's
// own. It always throws, so callers need no return after it.
void CommandLine::fail(const Command& c, const std::string& message) const {
    throw UsageError(root_->name_ + ": " + (&c == root_.get() ? "" : c.name_ + ": ") + message);
}

// Looks at the raw arguments before CLI11 does, because afterwards "--name=" can no longer be told
// from an option with a proper value. The command is not known yet, so the declarations of all
// commands are searched and the message names only the program. Words after "--" are not options
// and are left alone.
void CommandLine::checkInlineValues(const std::vector<std::string>& args) const {
    std::vector<const Binding*> all;
    const auto collect = [&](const Command& c) {
        for (const auto& b : c.bindings_) all.push_back(b.get());
    };
    collect(*root_);
    for (const auto& c : root_->commands_) collect(*c);
    for (const std::string& arg : args) {
        if (arg == "--") break;
        const size_t eq = arg.find('=');
        if (arg.rfind("--", 0) != 0 || eq == std::string::npos) continue;
        const std::string name = arg.substr(0, eq);
        for (const Binding* b : all) {
            if (!b->named(name)) continue;
            if (b->kind == Binding::Kind::flag) fail(*root_, name + " takes no value");
            // CLI11 would take the next argument as the value of "--name=".
            if (eq + 1 == arg.size()) fail(*root_, name + " needs a value");
        }
    }
}

// Receives the words CLI11 could not place and fails on the first that is a mistake. It returns
// only when there is none, or nothing but "--".
void CommandLine::checkExtras(const Command& c, const std::vector<std::string>& extras) const {
    bool positional = false;
    for (const std::string& extra : extras) {
        if (extra == "--") {
            positional = true;
            continue;
        }
        // A lone "-" counts as an argument, and so does anything after "--", even with a leading
        // dash.
        if (!positional && extra.size() > 1 && extra[0] == '-') {
            // Drops an attached value, so "--outptu=x" is looked up and reported as "--outptu".
            const std::string name = extra.substr(0, extra.find('='));
            std::vector<std::string> known;
            for (const auto& b : c.bindings_)
                if (b->kind != Binding::Kind::argument)
                    known.insert(known.end(), b->names.begin(), b->names.end());
            for (const Binding* b : builtIns(c))
                known.insert(known.end(), b->names.begin(), b->names.end());
            std::string message = "unknown option " + inQuotes(name);
            // A single letter is too short to guess from.
            const auto near = name.size() > 2 ? closestWord(name, known) : std::nullopt;
            if (near) {
                message += "; did you mean " + inQuotes(*near) + "?";
            } else {
                // An option of some command, given before it or to another.
                std::string owners;
                for (const auto& other : root_->commands_)
                    for (const auto& b : other->bindings_)
                        if (b->kind != Binding::Kind::argument && b->named(name))
                            owners += (owners.empty() ? "" : ", ") + other->name_;
                message += !owners.empty() ? " (it is an option of " + owners + ")"
                                           : " (" + c.path_ + " --help lists the options)";
            }
            fail(c, message);
        }
        // A program with subcommands treats a stray word as a mistyped command, so this comes
        // before the messages about arguments.
        if (&c == root_.get() && !root_->commands_.empty()) {
            const std::vector<std::string> names = commandNames();
            const auto near = closestWord(extra, names);
            fail(c, "unknown command " + inQuotes(extra) +
                        (near ? "; did you mean " + inQuotes(*near) + "?"
                              : " (the commands: " + listed(names) + ")"));
        }
        std::vector<const Binding*> arguments;
        for (const auto& b : c.bindings_)
            if (b->kind == Binding::Kind::argument) arguments.push_back(b.get());
        // With a single declared argument that is already filled, the message can name both words:
        // "only one manifest can be given (a and b)". Otherwise the synopsis shows what is
        // accepted.
        if (arguments.size() == 1 && !arguments[0]->option->results().empty())
            fail(c, "only one " + nounOf(arguments[0]->value) + " can be given (" +
                        arguments[0]->option->results().front() + " and " + extra + ")");
        fail(c,
             inQuotes(extra) + " is one argument too many (" + c.path_ + Help::synopsis(c) + ")");
    }
}

void CommandLine::checkCounts(const Command& c) const {
    // Repeated options are reported before missing ones. Arguments are skipped here, as their
    // surplus words end up in checkExtras().
    for (const auto& b : c.bindings_)
        if (b->kind != Binding::Kind::repeatable && b->kind != Binding::Kind::argument &&
            b->option->count() > 1)
            fail(c, b->display() + " is given twice");
    for (const auto& b : c.bindings_)
        if (b->required && b->option->count() == 0)
            fail(c, b->display() + " is missing (" + firstClause(b->help) + ")");
}

// Runs after the counts and extras are checked. Options are handled in the order declared, and the
// values of one option in the order given. A `take` may still throw UsageError for a bad value,
// and targets written before it keep what they received.
void CommandLine::apply(const Command& c) const {
    for (const auto& b : c.bindings_) {
        if (b->kind == Binding::Kind::flag) {
            if (b->option->count() > 0) *b->flag = true;
            continue;
        }
        for (const std::string& value : b->option->results()) b->take(value);
    }
}

Parsed CommandLine::parse(const std::vector<std::string>& args) {
    finish();
    checkInlineValues(args);
    // Finds the chosen subcommand by comparing CLI::App addresses. It asks CLI11 anew at each
    // call, so it also serves the handlers below, where the parse stopped partway.
    const auto chosen = [this]() -> const Command& {
        const std::vector<CLI::App*> selected = app_->get_subcommands();
        for (const auto& c : root_->commands_)
            if (!selected.empty() && &c->app_ == selected.front()) return *c;
        return *root_;
    };
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app_->parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // Returning here skips the checks further down, so -h works even when required options are
        // left out.
        return {chosen().name_, help(&chosen() == root_.get() ? "" : chosen().name_)};
    } catch (const CLI::CallForAllHelp&) {
        return {"", helpAll()};
    } catch (const CLI::CallForVersion&) {
        return {"", version_ + "\n"};
    } catch (const CLI::ArgumentMismatch& e) {
        // "--until: 1 required SECONDS missing", "headless was given a
        // disallowed flag override": said again in the programs' words.
        const std::string message = e.what();
        const size_t flagAt = message.find(" was given a disallowed flag override");
        // The name is whatever stands before the known phrase, or before the first colon:
        // "--until: 1 required SECONDS missing" gives "--until".
        const std::string name =
            message.substr(0, flagAt != std::string::npos ? flagAt : message.find(':'));
        // The command is searched before the program, as either may own the option. The name is
        // also tried with dashes put before it, since CLI11 can report it without them.
        for (const Command* c : std::initializer_list<const Command*>{&chosen(), root_.get()})
            for (const auto& b : c->bindings_)
                if (b->named(name) || b->named("--" + name) || b->named("-" + name))
                    fail(*c, b->display() + (flagAt != std::string::npos ? " takes no value"
                                                                         : " needs a value"));
        // Reached when no declaration has that name; CLI11's own text is passed on.
        fail(chosen(), message);
    } catch (const CLI::ParseError& e) {
        // This handler has to stay last: the exceptions caught above derive from ParseError and
        // would otherwise end up here.
        fail(chosen(), e.what());
    }
    const Command& c = chosen();
    // Answered before the checks, so the script can be printed without a command or any required
    // argument.
    if (completion_->count() > 0) return {"", bashCompletion()};
    // The program's own mistakes first, then its command's.
    checkExtras(*root_, app_->remaining());
    if (&c != root_.get()) checkExtras(c, c.app_.remaining());
    checkCounts(*root_);
    // Comes after the program's extras are checked, so a mistyped command is reported as unknown
    // and not as missing.
    if (&c == root_.get() && !root_->commands_.empty())
        fail(c, "no command given (the commands: " + listed(commandNames()) + "; " + c.path_ +
                    " --help describes them)");
    if (&c != root_.get()) checkCounts(c);
    // Nothing has been written to the callers' targets up to here. This also fills helpTopic_ when
    // the help command was chosen.
    apply(*root_);
    if (&c != root_.get()) apply(c);
    // The second test keeps a program that is itself named "help" from being taken for the help
    // command.
    if (c.name_ == "help" && &c != root_.get()) {
        if (!helpTopic_) return {c.name_, help()};
        // find() gives the program for a name it does not know, so this means the topic is not a
        // command.
        if (&find(*helpTopic_) == root_.get()) {
            const auto near = closestWord(*helpTopic_, commandNames());
            fail(c, "unknown command " + inQuotes(*helpTopic_) +
                        (near ? "; did you mean " + inQuotes(*near) + "?" : ""));
        }
        return {c.name_, help(*helpTopic_)};
    }
    return {&c == root_.get() ? "" : c.name_, std::nullopt};
}

}  // namespace host::cli
