// The introbuild command line, callable from tests: args without the
// program name; `self` is how the program was started (to find the player
// beside it). Returns the exit status: 0 nothing found, 1 findings, 2
// unusable input or usage.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "authoring/cli/options.h"

namespace intro::authoring {

// What a command is given. A command is a function of this, named in the
// table of commands.cpp and declared with its options in options.cpp.
struct CommandContext {
    const IntrobuildArgs& args;
    const std::string& self;
    std::ostream& out;
    std::ostream& err;
};

int runIntrobuild(const std::vector<std::string>& args, const std::string& self, std::ostream& out,
                  std::ostream& err);

}  // namespace intro::authoring
