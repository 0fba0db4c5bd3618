// introbuild's command line: its commands and their options, declared in one
// place (options.cpp) and parsed apart from what the commands do
// (commands.cpp). A new option is a field here and a line there; a new
// command is a declaration there, a function of a CommandContext and a row
// of the table of commands in commands.cpp.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace intro::authoring {

struct IntrobuildArgs {
    std::string command;                  // "build", "check", ...
    std::vector<std::string> positional;  // the command's arguments, in order
    std::optional<std::string> output;    // -o
    std::optional<std::string> dos;       // build --dos
    std::optional<std::string> player;    // standalone --player
    std::optional<std::string> title;     // html --title
    std::optional<std::string> description;  // html --description
    std::optional<std::string> wav;       // song --wav
    std::optional<std::string> html;      // colours --html
    std::optional<std::string> png;       // colours --png
    bool openFiles = false;               // html --open-files
    bool allowFindings = false;           // build --allow-findings
    bool force = false;                   // extract --force
    bool allowOutside = false;            // build and check --allow-outside
    bool verbose = false;
    // What --help, help COMMAND or --version prints instead of a command.
    std::optional<std::string> answer;
};

// The arguments after the program's name. Throws host::UsageError, one line.
IntrobuildArgs parseIntrobuildArgs(const std::vector<std::string>& args);

}  // namespace intro::authoring
