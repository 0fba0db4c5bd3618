// The top level of both tools: whatever a command throws that it did not
// turn into its own message becomes one line on standard error and exit
// status 2, never an abort.
#pragma once

#include <functional>
#include <ostream>
#include <string_view>

namespace host {

inline constexpr int kExitFailure = 2;

int runGuarded(std::string_view tool, std::ostream& err, const std::function<int()>& command);

}  // namespace host
