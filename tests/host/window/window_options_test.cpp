/*
 * Checks what the command-line parser makes of the window's options: the values it yields, the
 * defaults when none are given, and the UsageError text for malformed, repeated or misplaced ones.
 */
#include <gtest/gtest.h>

#include "host/cli/options.h"
#include "host/record/record_settings.h"
#include "host/run/sharing_level.h"

namespace {

using host::parseOptions;

TEST(WindowOptionsTest, WindowOptionsAndTheirErrors) {
    // A value may follow as its own argument or be joined with "=", so both spellings appear here.
    const auto o = parseOptions({"--fullscreen", "--scale", "4", "--no-aspect", "--volume=80", "--mute"});
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.scale, 4);
    EXPECT_TRUE(o.noAspect);
    EXPECT_EQ(o.volume, 80);
    EXPECT_TRUE(o.mute);
    const auto plain = parseOptions({});
    EXPECT_FALSE(plain.scale);
    EXPECT_EQ(plain.volume, 50);
    // The window's default plays at the level a shared recording holds.
    EXPECT_DOUBLE_EQ(host::volumeFactor(plain.volume),
                     host::gainFactor(host::record::defaultRecordGainDb(host::record::recordFormatFor("a.mp4"))));
    // Both ends of the range are accepted; 101 is refused below.
    EXPECT_EQ(parseOptions({"--volume", "0"}).volume, 0);
    EXPECT_EQ(parseOptions({"--volume", "100"}).volume, 100);

    // Each row pairs arguments with a fragment the error must contain. "-1" fails as a number, not
    // by range, while 99999999999, too large for 32 bits, must still be reported as out of range.
    const std::pair<std::vector<std::string>, const char*> bad[] = {
        {{"--scale", "0"}, "out of range"},      {{"--scale", "17"}, "out of range"},
        {{"--scale", "2.5"}, "not a whole"},     {{"--volume", "101"}, "out of range"},
        {{"--volume", "-1"}, "not a whole"},     {{"--volume", "99999999999"}, "out of range"},
        {{"--volume"}, "needs a value"},         {{"--mute=1"}, "takes no value"},
        {{"--scale", "2", "--scale", "3"}, "twice"},
        {{"--headless", "--until", "1", "--fullscreen"}, "for the window"},
        {{"--headless", "--until", "1", "--volume", "50"}, "for the window"},
    };
    for (const auto& [args, mentions] : bad) {
        try {
            parseOptions(args);
            ADD_FAILURE() << args[0] << ": accepted";
        } catch (const host::UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(mentions), std::string::npos) << e.what();
        }
    }
}

}  // namespace
