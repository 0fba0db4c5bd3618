// introplay as a function of its arguments and its two output streams, so
// the whole command line can be run in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace host {

// The exit status: 0 when the intro ended or --until stopped it (and for
// --help, --version, --write-image, --check of a valid image); 1 when --check
// found broken limits; 2 for a usage error or a file that cannot be read, is
// not an image or cannot be written, with one line on `err`.
int runIntroplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace host
