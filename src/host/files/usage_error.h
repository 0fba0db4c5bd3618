// A command line, or a file it names to be read as options (--dos-screen),
// that cannot be run; what() is one line for standard error, starting with
// the program's name.
#pragma once

#include <stdexcept>

namespace host {

class UsageError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
};

}  // namespace host
