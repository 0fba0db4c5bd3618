// The walk through the script grammar that both script checkers follow.
#include "image/script_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace intro::script;

constexpr PatternCounts kCounts{32, 32, 8, 8, 38, 38, 38, 38, 18};

// Writes each event as a word: a character as its kind and byte with its
// offset ("A@2", "[[ [@1", "[E X@3", "[x x@1"), a command as its name, the
// bytes of each token with its value, and its closing byte
// ("Cs(1,=1 2,=2)3@0"), and how the walk ended ("END@5", "out").
class Recorder : public ScriptVisitor {
public:
    explicit Recorder(std::string_view script) : s_(script) {}

    void character(const ScriptChar& c) override {
        static const char* const kKinds[] = {"", "[[ ", "[E ", "[x "};
        add(kKinds[static_cast<int>(c.kind)] + std::string(1, static_cast<char>(c.ch)) + "@" +
            std::to_string(c.offset));
    }

    size_t command(const ScriptCommand& c) override {
        std::string word = c.name();
        if (!c.known) word += "?";
        if (c.separator != kNone) {
            word += "(";
            for (size_t i = 0; i < c.tokens.size(); ++i) {
                const ScriptToken& t = c.tokens[i];
                word += (i ? " " : "") + std::string(s_.substr(t.offset, t.length + 1)) + "=" +
                        std::to_string(t.value);
            }
            word += ")";
        }
        if (c.complete && c.known) word += static_cast<char>(c.closeByte);
        if (!c.complete) word += "~";  // cut short
        add(word + "@" + std::to_string(c.open));
        return resumeAt;
    }

    void cut(size_t open, bool inEndMarker) override {
        add(std::string(inEndMarker ? "cut [E" : "cut [") + "@" + std::to_string(open));
    }

    std::string walk() {
        const auto bytes = std::span(reinterpret_cast<const uint8_t*>(s_.data()), s_.size());
        const size_t end = walkScript(bytes, kCounts, *this);
        add(end == kNone ? "out" : "END@" + std::to_string(end));
        return events_;
    }

    size_t resumeAt = kNone;

private:
    void add(const std::string& word) { events_ += (events_.empty() ? "" : " ") + word; }
    std::string_view s_;
    std::string events_;
};

std::string walk(std::string_view script) { return Recorder(script).walk(); }

TEST(ScriptWalkTest, YieldsEachCharacterAndCommandAsTheReaderTakesThem) {
    const struct {
        std::string_view script;
        std::string_view events;
    } cases[] = {
        {"Hi[END]tail", "H@0 i@1 END@2"},
        {"[[A[END]", "[[ [@1 A@2 END@3"},
        {"[ENX[EN[Tf 1][END]", "[E X@3 [E [@7 T@8 f@9  @10 1@11 ]@12 END@13"},
        {"[x[c[][END]", "[x x@1 [x c@3 [x ]@5 END@6"},
        {std::string_view("\0[\0[END]", 8), std::string_view("\0@0 [x \0@2 END@3", 16)},
        // An unknown sub-letter ends the command; what follows is read afresh.
        {"[CzA[Tq[[[END]", "Cz?@0 A@3 Tq?@4 [[ [@8 END@9"},
        {"[Tf 1][Ts 2]B[END]", "Tf(1]=1)]@0 Ts(2]=2)]@6 B@12 END@13"},
        {"[Tf:1][M 1][Mx1][END]", "Tf(1]=1)]@0 M(1]=1)]@6 M(1]=1)]@11 END@16"},
        // After a "," the next byte closes the command, whatever it is.
        {"[Sw 5,][Sw 5,X[END]", "Sw(5,=5)]@0 Sw(5,=5)X@7 END@14"},
        {"[Cs 1,2,34][END]", "Cs(1,=1 2,=2)3@0 4@9 ]@10 END@11"},
        // A "]" given back is the next token's first byte when one is due.
        {"[Cs 1]X,2]", "Cs(1]=1 ]X,=0)2@0 ]@9 out"},
        {"[Cc 1,2,3,4,5][Pc 0,1,2,3][Pr 0,256][Tm 1,2,3,4,5,6,7,8][Ti 2,100][END]",
         "Cc(1,=1 2,=2 3,=3 4,=4 5]=5)]@0 Pc(0,=0 1,=1 2,=2 3]=3)]@14 Pr(0,=0 256]=256)]@26 "
         "Tm(1,=1 2,=2 3,=3 4,=4 5,=5 6,=6 7,=7 8]=8)]@36 Ti(2,=2 100]=100)]@56 END@66"},
        // Tg carries the colour count of its pattern, taken modulo 9.
        {"[Tg 2,1,2,3,4,5,6,7,8][Tg 11,1,2,3,4,5,6,7,8][END]",
         "Tg(2,=2 1,=1 2,=2 3,=3 4,=4 5,=5 6,=6 7,=7 8]=8)]@0 "
         "Tg(11,=11 1,=1 2,=2 3,=3 4,=4 5,=5 6,=6 7,=7 8]=8)]@22 END@45"},
        // Values: the leading digits of the first five bytes.
        {"[Sw 0012][Sw 7a][Sw a7][Sw  5][Sw 5 ][Sw 123456789][Sw 99999][END]",
         "Sw(0012]=12)]@0 Sw(7a]=7)]@9 Sw(a7]=0)]@16 Sw( 5]=0)]@23 Sw(5 ]=5)]@30 "
         "Sw(123456789]=12345)]@37 Sw(99999]=34463)]@51 END@61"},
        // The script ends inside a bracket.
        {"ab[", "a@0 b@1 cut [@2 out"},
        {"[EN", "cut [E@0 out"},
        {"[T", "T~@0 out"},
        {"[M", "M~@0 out"},
        {"[Tf", "Tf~@0 out"},
        {"[Tf 12", "Tf()~@0 out"},
        {"[Cs 1,2", "Cs(1,=1)~@0 out"},
        {"[Cs 1,2]", "Cs(1,=1 2]=2)]@0 out"},
    };
    for (const auto& c : cases) EXPECT_EQ(walk(c.script), c.events) << c.script;
}

TEST(ScriptWalkTest, GoesOnWhereTheVisitorSaysOnlyWhenThatLiesAhead) {
    Recorder skip("[Cs 1]A,2]B[END]");
    skip.resumeAt = 10;  // past the "]" the author wrote
    EXPECT_EQ(skip.walk(), "Cs(1]=1 ]A,=0)2@0 B@10 END@11");

    // A resumption at or before the command is ignored: the walk still ends.
    Recorder back("[Sb 1][Sb 0][END]");
    back.resumeAt = 0;
    EXPECT_EQ(back.walk(), "Sb(1]=1)]@0 Sb(0]=0)]@6 END@12");
    Recorder far("[Sb 1]X");
    far.resumeAt = 100;
    EXPECT_EQ(far.walk(), "Sb(1]=1)]@0 out");
}

TEST(ScriptWalkTest, NamesTheSubLettersOfEachGroup) {
    EXPECT_EQ(subLetters('C'), "csdfl");
    EXPECT_EQ(subLetters('P'), "cr");
    EXPECT_EQ(subLetters('T'), "fdscigwlrtbmv");
    EXPECT_EQ(subLetters('S'), "bw");
    EXPECT_EQ(subLetters('M'), "");
    EXPECT_EQ(subLetters('x'), "");
}

}  // namespace
