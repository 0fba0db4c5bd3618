// The command line of introplay: its options read into Options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/cli/command_line.h"
#include "host/run/run_options.h"

namespace host {

// The arguments after the program name. Throws UsageError.
Options parseOptions(const std::vector<std::string>& args);

// A whole number from `lowest` to `highest` in plain decimal digits, as
// given for `option`. Throws UsageError naming it.
int parseWhole(const std::string& text, const std::string& option, int lowest, int highest);

// Emulated seconds as given on the command line ("1.5", "20", "0.25e1"),
// to nanoseconds, rounded to the nearest. Throws UsageError naming `option`.
uint64_t parseSeconds(const std::string& text, const std::string& option);

// --screenshot-size "WxH": 4:3, 320x240 to 7680x5760. Throws UsageError.
Size parseScreenshotSize(const std::string& text);

// The text of --help.
std::string usageText();

}  // namespace host
