/*
 * Runs commands that throw different types through runGuarded and checks the printed text and the
 * returned status, then checks that a command which returns normally keeps its own status and
 * prints nothing.
 */
#include "host/cli/tool_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ios>
#include <new>
#include <sstream>
#include <stdexcept>

namespace host {
namespace {

// Whatever a command lets escape ends as one line and exit status 2.
TEST(ToolGuard, AnyExceptionBecomesOneLineAndExitTwo) {
    struct Case {
        std::function<int()> command;
        std::string line;
    };
    const Case cases[] = {
        {[]() -> int { throw std::bad_alloc(); }, "tool: out of memory\n"},
        {[]() -> int { throw std::runtime_error("x.txt: broken"); }, "tool: x.txt: broken\n"},
        {[]() -> int { throw std::ios_base::failure("stream failed"); }, "tool: stream failed"},
        {[]() -> int { throw std::filesystem::filesystem_error("cannot list", std::error_code()); },
         "tool: filesystem error: cannot list"},
        {[]() -> int { throw 42; }, "tool: an unexpected error\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream err;
        EXPECT_EQ(runGuarded("tool", err, c.command), 2);
        // A backward search from position 0 can match only there, so this tests a prefix. Cases
        // without a newline leave room for text the standard library adds to what().
        EXPECT_EQ(err.str().rfind(c.line, 0), 0u) << err.str();
        // The first newline has to be the last character, which rules out a second line.
        EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << err.str();
    }
    std::ostringstream quiet;
    EXPECT_EQ(runGuarded("tool", quiet, [] { return 1; }), 1);
    EXPECT_EQ(quiet.str(), "");
}

}  // namespace
}  // namespace host
