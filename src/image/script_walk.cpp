/*
 * Steps through a script one byte at a time and reports drawn characters, commands and premature
 * ends to a visitor. walkScript sorts out what follows a "[" and hands commands to
 * Reader::command, which picks the parameter letters from kGroups and reads one token per letter.
 * Both advance the same Reader position, which the visitor can move by returning an offset.
 */
#include "image/script_walk.h"

#include <algorithm>

namespace intro::script {

namespace {

struct Group {
    char letter;
    std::string_view subs;
    std::array<std::string_view, 13> params;  // by the sub-letter's place; M's at 0
};

// The sub-letters and the parameter lists must stay in the same order: "i" is at place 4 of T's
// letters, and entry 4, "wb", makes Ti take a word and a byte.
constexpr Group kGroups[] = {
    {'C', "csdfl", {"sbbbb", "sb", "sb", "sb", "sb"}},
    {'M', "", {"b"}},
    {'P', "cr", {"bbbb", "ww"}},
    {'T', "fdscigwlrtbmv", {"b", "b", "w", "b", "wb", "w", "b", "w", "w", "w", "w", "wwwwwwww", "w"}},
    {'S', "bw", {"b", "w"}},
};

const Group* findGroup(uint8_t letter) {
    for (const Group& g : kGroups)
        if (static_cast<uint8_t>(g.letter) == letter) return &g;
    return nullptr;
}

constexpr size_t kParamBytes = 5;  // what ParamBuffer keeps of a token

// Reads forward through the script; every read fails once it is used up.
struct Reader {
    std::span<const uint8_t> s;
    size_t at = 0;

    bool read(uint8_t& b) {
        if (at >= s.size()) return false;
        b = s[at++];
        return true;
    }

    bool token(ScriptToken& t) {
        t = {at, 0, 0, 0};
        uint8_t b = 0;
        if (!read(b)) return false;  // the first byte, whatever it is
        // The loop reads before it tests, so a "," or "]" as the first byte belongs to the token:
        // ",5]" gives one token of length 2.
        do {
            if (!read(b)) return false;
        } while (b != ',' && b != ']');
        t.length = at - 1 - t.offset;
        t.ender = b;
        // The "]" stays for the next read. In a Pc command with only two values, "1,2]", the third
        // token therefore starts at the "]" and runs on into the text behind it.
        if (b == ']') --at;  // given back
        // The value wraps at 16 bits, so "70000" gives 4464; a token without leading digits gives
        // 0.
        for (size_t k = t.offset; k < t.offset + std::min(t.length, kParamBytes) && s[k] >= '0' && s[k] <= '9'; ++k)
            t.value = static_cast<uint16_t>(t.value * 10 + (s[k] - '0'));
        return true;
    }

    ScriptCommand command(size_t open, const Group& group, const PatternCounts& counts) {
        ScriptCommand c;
        c.group = group.letter;
        c.open = open;
        uint8_t b = 0;
        if (!read(b)) return c;
        size_t k = 0;  // M has no sub-letter: b was its separator
        if (group.letter != 'M') {
            c.sub = static_cast<char>(b);
            k = b == 0 ? std::string_view::npos : group.subs.find(c.sub);
            if (k == std::string_view::npos) {
                c.known = false;
                c.complete = true;
                return c;
            }
            if (!read(b)) return c;
        }
        c.params = group.params[k];
        c.separator = at - 1;
        for (size_t i = 0; i < c.params.size(); ++i) {
            ScriptToken t{};
            if (!token(t)) return c;
            c.tokens.push_back(t);
            // Growing `params` here extends the running loop. Pattern 11 picks counts[2]; if that
            // is 3, "w" becomes "wbbb" and three more tokens are read.
            if (i == 0 && c.name() == "Tg") c.params.append(counts[t.value % counts.size()], 'b');
        }
        if (!read(c.closeByte)) return c;
        c.close = at - 1;
        c.complete = true;
        return c;
    }
};

}  // namespace

std::string_view subLetters(char group) {
    const Group* g = findGroup(static_cast<uint8_t>(group));
    return g ? g->subs : std::string_view();
}

std::string ScriptCommand::name() const {
    return group == 'M' || sub == 0 ? std::string(1, group) : std::string{group, sub};
}

size_t walkScript(std::span<const uint8_t> script, const PatternCounts& counts, ScriptVisitor& visitor) {
    Reader r{script};
    uint8_t ch = 0, d = 0;
    while (r.read(ch)) {
        const size_t open = r.at - 1;
        if (ch != '[') {
            visitor.character({open, open, ch, CharKind::plain});
        } else if (!r.read(d)) {
            visitor.cut(open, false);
        } else if (d == '[') {
            visitor.character({open, open + 1, d, CharKind::bracket});
        } else if (d == 'E') {
            uint8_t b = 0;
            size_t matched = 0;
            for (const char want : std::string_view("ND]")) {
                if (!r.read(b)) {
                    visitor.cut(open, true);
                    return kNone;
                }
                if (b != static_cast<uint8_t>(want)) break;
                ++matched;
            }
            if (matched == 3) return open;
            // The breaking byte is used up, even when it is a "[": "[EN[" draws that "[" and
            // starts no command with it.
            visitor.character({open, r.at - 1, b, CharKind::brokenEnd});
        } else if (const Group* group = findGroup(d); group == nullptr) {
            visitor.character({open, open + 1, d, CharKind::notCommand});
        } else {
            // A resumption must lie ahead of the command, so the walk always ends.
            const size_t resume = visitor.command(r.command(open, *group, counts));
            if (resume != kNone && resume > open) r.at = std::min(resume, script.size());
        }
    }
    return kNone;
}

}  // namespace intro::script
