#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "image/default_image.h"
#include "image/layout.h"
#include "scroller/script_reader.h"
#include "support/scroller_fixture.h"

namespace intro {
namespace {

using namespace layout;
using namespace std::string_literals;
using ScriptReader = testing_scroller::ScrollerFixture;

struct GrammarCase {
    std::string script;
    std::string drawn;
};

TEST_F(ScriptReader, DrawsWhatTheGrammarLeavesOfTheScript) {
    const GrammarCase cases[] = {
        {"[[A", "[A"},
        {"A[END]", "A A"},
        {"[ENX", "X"},
        {"[EN[Tf 1]", "[Tf 1]"},
        {"[E[[A", "[A"},  // the byte that breaks the marker never starts a command
        {"[x[c[]", "xc]"},
        {"[t", "t"},      // group letters are upper case only
        {"[\0B"s, "\0B"s},
        {"A\0B"s, "A\0B"s},
        {"[CzA", "A"},
        {"[Tq 1]", " 1]"},  // an unknown sub-letter ends the command there
        {"[Tf 1][Ts 2]B", "B"},
        {"[Tf:1]B", "B"},
        {"[M 1]B", "B"},
        {"[Mx1]B", "B"},
        {"[Sw 5]B", "B"},
        {"[Sw 5,]B", "B"},
        {"[Sw 5,XB", "B"},
        {"[Cs 1,2,34]", "4]"},
    };
    for (const auto& c : cases) {
        setScript(c.script);
        EXPECT_EQ(fetch(c.drawn.size()), c.drawn) << "script " << c.script;
    }
}

// What a script leaves behind: the text it draws, every byte of the image
// but the script's own (text, cursor, parameter buffer), the ticks waited and
// the display state.
struct ScriptOutcome {
    std::string drawn;
    std::vector<uint8_t> state;
    uint32_t ticks = 0;
    uint8_t clockingMode = 0;
    bool operator==(const ScriptOutcome&) const = default;
};

ScriptOutcome outcomeOf(std::string_view script, size_t characters) {
    testing_pc::FakePc machine;
    auto owned = std::make_unique<IntroImage>(makeDefaultImage());
    Player player{*owned, machine};
    auto area = owned->bytes(kScriptText, kScriptTextSize);
    std::copy(script.begin(), script.end(), area.begin());
    ScriptOutcome out;
    for (size_t i = 0; i < characters; ++i)
        out.drawn.push_back(static_cast<char>(fetchTextChar(player)));
    std::fill(area.begin(), area.end(), 0);
    kScriptCursor.set(*owned, 0);
    std::fill_n(owned->bytes(kParamBuffer, kParamBufferSize).begin(), kParamBufferSize, 0);
    out.state.assign(owned->blocks.begin(), owned->blocks.end());
    out.ticks = machine.tickCount;
    out.clockingMode = machine.sequencer[1];
    return out;
}

// Separators of any value, closing bytes after a ",", surplus parameters,
// spaces around numbers and byte parameters above 255: each left-hand script
// must do exactly what its plain spelling does.
TEST(ScriptSpellings, RunTheSameCommandAsThePlainForm) {
    const std::pair<std::string, std::string> cases[] = {
        {"[Tf:1]B", "[Tf 1]B"},
        {"[Tf\0"
         "1]B"s,
         "[Tf 1]B"},
        {"[Mx1]B", "[M 1]B"},
        {"[M]1]B", "[M 1]B"},
        {"[Sw 5,]B", "[Sw 5]B"},
        {"[Sw 5,XB", "[Sw 5]B"},
        {"[Cs 1,2,34]", "[Cs 1,2]4]"},  // surplus: "4]" is text
        {"[Tg 2,1,2,3,4,5,6,7,8,9]B", "[Tg 2,1,2,3,4,5,6,7,8]]B"},
        {"[Ti 2, 5]B", "[Ti 2,0]B"},  // a space in front: 0
        {"[Ti 2,5 ]B", "[Ti 2,5]B"},  // a space behind: no harm
        {"[Tl 0012]B", "[Tl 12]B"},
        {"[Tw 259]B", "[Tw 3]B"},
        {"[Sb 256]B", "[Sb 0]B"},
        {"[M 258]B", "[M 2]B"},
        {"[Pc 261,63,63,63]B", "[Pc 5,63,63,63]B"},
    };
    for (const auto& [spelling, plain] : cases) {
        const auto expected = outcomeOf(plain, 3);
        EXPECT_TRUE(outcomeOf(spelling, 3) == expected) << spelling << " vs " << plain;
    }
    // The plain forms do change something, so the comparisons above mean something.
    EXPECT_FALSE(outcomeOf("[Tf 1]B", 3) == outcomeOf("B", 3));
    EXPECT_FALSE(outcomeOf("[Sw 5]B", 3) == outcomeOf("B", 3));
    EXPECT_FALSE(outcomeOf("[Ti 2,5]B", 3) == outcomeOf("[Ti 2,0]B", 3));
}

TEST_F(ScriptReader, EndMarkerDrawsASpaceAndRestartsTheScript) {
    setScript("[Sb 1][END]");
    EXPECT_EQ(fetch(1), " ");
    EXPECT_EQ(kScriptCursor.get(image), 0xFFFF);
    EXPECT_EQ(pc.sequencer[1] & 0x20, 0);  // the command ran

    setScript("[END]");  // the image as delivered
    EXPECT_EQ(fetch(50), std::string(50, ' '));
}

TEST_F(ScriptReader, CommandsBeforeACharacterRunInTheSameFetch) {
    setScript("[Tf 1][Ts 2][Tc 9]B");
    EXPECT_EQ(fetch(1), "B");
    EXPECT_EQ(kFontSlot.get(image), 1);
    EXPECT_EQ(kSpeed.get(image), 8);
    EXPECT_EQ(colourMap(5, 5), 9);
}

TEST(FindLetter, FindsExactBytesBeforeTheTerminator) {
    unsigned index = 99;
    EXPECT_TRUE(findLetter("CMPTS", 'T', index));
    EXPECT_EQ(index, 3u);
    EXPECT_TRUE(findLetter("fdscigwlrtbmv", 'v', index));
    EXPECT_EQ(index, 12u);
    EXPECT_FALSE(findLetter("CMPTS", 'c', index));
    EXPECT_FALSE(findLetter("CMPTS", 0, index));
}

TEST_F(ScriptReader, ParameterTokensTakeTheirLeadingDigits) {
    const std::pair<std::string, uint16_t> cases[] = {
        {"0012]", 12}, {"7a]", 7}, {"a7]", 0}, {" 5]", 0},
        {"5 ]", 5},    {"9999]", 9999}, {"]]", 0}, {"1,", 1},
    };
    for (const auto& [token, value] : cases) {
        setScript(token);
        EXPECT_EQ(readParam(player), value) << "token " << token;
    }
}

TEST_F(ScriptReader, ReadParamGivesBackTheClosingBracketButNotTheComma) {
    setScript("12,3]X");
    EXPECT_EQ(readParam(player), 12);
    EXPECT_EQ(readParam(player), 3);
    EXPECT_EQ(readScriptChar(player), ']');
    EXPECT_EQ(readScriptChar(player), 'X');
}

TEST_F(ScriptReader, LongTokenIsReadToItsEndButStoredOnlyInParamBuffer) {
    const uint16_t heightAfterBuffer = kFontSlotHeights.get(image, 0);
    setScript("[Tl 123456789]B");
    EXPECT_EQ(fetch(1), "B");
    EXPECT_EQ(kClipLeft.get(image), 12345);  // the five bytes the buffer holds
    EXPECT_EQ(kFontSlotHeights.get(image, 0), heightAfterBuffer);
}

TEST_F(ScriptReader, ScriptWithoutEndMarkerWrapsInsideTheArea) {
    auto area = image.bytes(kScriptText, kScriptTextSize);
    for (size_t i = 0; i < area.size(); ++i) area[i] = static_cast<uint8_t>('a' + i % 26);
    kScriptCursor.set(image, 0xFFFF);
    std::string drawn = fetch(kScriptTextSize + 2);
    EXPECT_EQ(drawn.substr(kScriptTextSize, 2), "ab");
    EXPECT_LT(kScriptCursor.get(image), kScriptTextSize);

    kScriptCursor.set(image, 0x9000);  // a cursor an image left out of range
    EXPECT_EQ(fetch(1), "a");
}

TEST_F(ScriptReader, ScriptsThatNeverReachACharacterStillReturn) {
    // Nothing but commands, no end marker: each fetch stops after a bounded
    // read, draws a space and restarts the script.
    std::string commands;
    while (commands.size() < kScriptTextSize) commands += "[Tc 17]";
    ASSERT_EQ(commands.size(), kScriptTextSize);
    setScript(commands);
    EXPECT_EQ(fetch(3), "   ");
    EXPECT_EQ(colourMap(0, 0), 17);
    EXPECT_EQ(kScriptCursor.get(image), 0xFFFF);

    // A parameter token that never meets a ',' or ']'.
    setScript("[Tl 1");
    EXPECT_EQ(fetch(2), "  ");
}

}  // namespace
}  // namespace intro
