/*
 * Checks parseOptions from both sides: command lines that must become an Options value, and ones
 * that must end in a UsageError. Each case is written as one string and cut into arguments by
 * split(), so parseOptions sees a list of strings without a program name. The first test reads the
 * fields back, times as whole nanoseconds, and asks asksForRun() whether the line wants the intro
 * played. The second runs a table of bad lines and checks the text of each error.
 */
#include "host/cli/options.h"

#include <gtest/gtest.h>

namespace {

using host::Options;
using host::parseOptions;
using host::UsageError;

// Cuts at every single space, so two spaces in a row give an empty argument between them, while a
// space at the end adds none: "a " yields just "a". An empty line gives no arguments.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        const size_t j = line.find(' ', i);
        out.push_back(line.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return out;
}

TEST(OptionsTest, GoodCommandLines) {
    const Options all = parseOptions(
        split("intro.img --headless --key-at 2.5 --key-at=10 --until 20 --screenshot 1.25:a.png "
              "--screenshot 3:dir/b:c.png --wav s.wav --text-screen t.txt --dos-screen d.txt "
              "--events e.jsonl"));
    EXPECT_EQ(all.image->string(), "intro.img");
    EXPECT_TRUE(all.headless);
    // Both spellings, "--key-at 2.5" and "--key-at=10", add to the same list; 2.5 s becomes
    // 2'500'000'000 ns.
    EXPECT_EQ(all.keyAtNs, (std::vector<uint64_t>{2'500'000'000, 10'000'000'000}));
    EXPECT_EQ(*all.untilNs, 20'000'000'000u);
    ASSERT_EQ(all.screenshots.size(), 2u);
    EXPECT_EQ(all.screenshots[0].timeNs, 1'250'000'000u);
    EXPECT_EQ(all.screenshots[1].file.string(), "dir/b:c.png");  // split at the first ':'
    EXPECT_EQ(all.wav->string(), "s.wav");
    EXPECT_EQ(all.textScreen->string(), "t.txt");
    EXPECT_EQ(all.dosScreen->string(), "d.txt");
    EXPECT_EQ(all.events->string(), "e.jsonl");
    EXPECT_TRUE(all.asksForRun());

    const Options none = parseOptions({});
    EXPECT_FALSE(none.image);
    EXPECT_FALSE(none.headless);
    EXPECT_TRUE(none.asksForRun());

    const Options check = parseOptions(split("--check x.img"));
    EXPECT_TRUE(check.check);
    EXPECT_FALSE(check.asksForRun());
    EXPECT_EQ(parseOptions(split("--write-image out.img")).writeImage->string(), "out.img");
    // After a bare "--" a word is taken as the image even when it starts with dashes.
    EXPECT_EQ(parseOptions(split("-- --odd-name")).image->string(), "--odd-name");
    // One nanosecond is the smallest step a time can hold, and it must not be rounded down to 0.
    EXPECT_EQ(parseOptions(split("--headless --key-at 0.000000001")).keyAtNs[0], 1u);
    EXPECT_EQ(parseOptions(split("--key-at 2e1")).keyAtNs[0], 20'000'000'000u);

    // -h and --help alike, before anything else is looked at.
    const Options help = parseOptions(split("-h"));
    ASSERT_TRUE(help.answer);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(help.answer->rfind("Usage: introplay [IMAGE] [OPTIONS]\n", 0), 0u) << *help.answer;
    EXPECT_FALSE(help.asksForRun());
    EXPECT_EQ(parseOptions(split("--headless --help")).answer, help.answer);
    EXPECT_EQ(parseOptions(split("--version")).answer->rfind("introplay ", 0), 0u);
}

TEST(OptionsTest, BadCommandLinesAreUsageErrorsOfOneLine) {
    struct Case {
        const char* line;
        const char* mentions;
    };
    // Where two rules are close, the numbers pick one: 1280x720 lies within the size range but
    // 1280 * 3 is not 720 * 4, whereas 160x120 is 4:3 and merely too small.
    const Case cases[] = {
        {"--key-at abc", "\"abc\" is not a number"},
        {"--key-at -1", "not a number"},
        {"--key-at 0x10", "not a number"},
        {"--key-at inf", "not a number"},
        {"--key-at 1.5s", "not a number"},
        {"--key-at", "--key-at needs a value"},
        {"--until 1e300", "out of range"},
        {"--screenshot 5.png", "no ':'"},
        {"--screenshot 5:", "names no file"},
        {"--screenshot x:a.png", "not a number"},
        {"--frobnicate", "unknown option \"--frobnicate\""},
        {"-x", "unknown option"},
        {"a.img b.img", "only one image"},
        {"--wav a.wav --wav b.wav", "given twice"},
        {"--until 1 --until 2", "given twice"},
        {"--headless=yes", "takes no value"},
        {"--headless --headless", "introplay: --headless is given twice"},
        {"--check --check", "introplay: --check is given twice"},
        {"--events a --events b", "introplay: --events is given twice"},
        {"--key-at=", "introplay: --key-at needs a value"},
        {"--fulscreen", "unknown option \"--fulscreen\"; did you mean \"--fullscreen\"?"},
        {"--headles", "did you mean \"--headless\"?"},
        {"--check --wav a.wav", "--check does not play"},
        {"--write-image o.img --key-at 1", "--write-image does not play"},
        {"--until 5 --screenshot 6:a.png", "after --until"},
        {"--screenshot-size 1280x720", "1280x720 is not 4:3, the screen's shape"},
        {"--screenshot-size 160x120", "160x120 is out of range (320x240 to 7680x5760)"},
        {"--screenshot-size 640", "\"640\" is not WIDTHxHEIGHT"},
        {"--screenshot-size 64ox480", "not WIDTHxHEIGHT"},
    };
    for (const Case& c : cases) {
        try {
            parseOptions(split(c.line));
            // Reached only when parseOptions returned normally; the failure is recorded and the
            // loop goes on to the remaining lines.
            ADD_FAILURE() << c.line << ": accepted";
        } catch (const UsageError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.mentions), std::string::npos) << c.line << ": " << message;
            EXPECT_EQ(message.rfind("introplay: ", 0), 0u) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

}  // namespace
