#include "image/script_walk.h"

#include <algorithm>

namespace intro::script {

namespace {

struct Group {
    char letter;
    std::string_view subs;
    std::array<std::string_view, 13> params;  // by the sub-letter's place; M's at 0
};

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

class Reader {
public:
    explicit Reader(std::span<const uint8_t> s) : s_(s) {}
    bool more() const { return at_ < s_.size(); }
    size_t at() const { return at_; }
    void seek(size_t to) { at_ = std::min(to, s_.size()); }
    bool read(uint8_t& b) {
        if (!more()) return false;
        b = s_[at_++];
        return true;
    }

    bool token(ScriptToken& t) {
        t.offset = at_;
        uint8_t b = 0;
        if (!read(b)) return false;  // the first byte, whatever it is
        do {
            if (!read(b)) return false;
        } while (b != ',' && b != ']');
        t.length = at_ - 1 - t.offset;
        t.ender = b;
        if (b == ']') --at_;  // given back
        t.value = 0;
        for (size_t k = t.offset; k < t.offset + std::min(t.length, kParamBytes); ++k) {
            if (s_[k] < '0' || s_[k] > '9') break;
            t.value = static_cast<uint16_t>(t.value * 10 + (s_[k] - '0'));
        }
        return true;
    }

private:
    std::span<const uint8_t> s_;
    size_t at_ = 0;
};

ScriptCommand readCommand(Reader& r, size_t open, const Group& group, const PatternCounts& counts) {
    ScriptCommand c;
    c.group = group.letter;
    c.open = open;
    uint8_t b = 0;
    if (!r.read(b)) return c;
    if (group.letter == 'M') {
        c.params = group.params[0];
    } else {
        c.sub = static_cast<char>(b);
        const size_t k = b == 0 ? std::string_view::npos : group.subs.find(c.sub);
        if (k == std::string_view::npos) {
            c.known = false;
            c.complete = true;
            return c;
        }
        c.params = group.params[k];
        if (!r.read(b)) return c;
    }
    c.separator = r.at() - 1;
    for (size_t i = 0; i < c.params.size(); ++i) {
        ScriptToken t{};
        if (!r.token(t)) return c;
        c.tokens.push_back(t);
        if (i == 0 && c.name() == "Tg") c.params.append(counts[t.value % counts.size()], 'b');
    }
    if (!r.read(b)) return c;
    c.close = r.at() - 1;
    c.closeByte = b;
    c.complete = true;
    return c;
}

}  // namespace

std::string_view subLetters(char group) {
    const Group* g = findGroup(static_cast<uint8_t>(group));
    return g ? g->subs : std::string_view();
}

std::string ScriptCommand::name() const {
    std::string n(1, group);
    if (group != 'M') n += sub;
    return n;
}

size_t walkScript(std::span<const uint8_t> script, const PatternCounts& counts, ScriptVisitor& visitor) {
    Reader r(script);
    uint8_t ch = 0;
    while (r.read(ch)) {
        const size_t open = r.at() - 1;
        if (ch != '[') {
            visitor.character({open, open, ch, CharKind::plain});
            continue;
        }
        uint8_t d = 0;
        if (!r.read(d)) {
            visitor.cut(open, false);
            break;
        }
        if (d == '[') {
            visitor.character({open, open + 1, d, CharKind::bracket});
            continue;
        }
        if (d == 'E') {
            bool broken = false;
            for (const char want : std::string_view("ND]")) {
                uint8_t b = 0;
                if (!r.read(b)) {
                    visitor.cut(open, true);
                    return kNone;
                }
                if (b != static_cast<uint8_t>(want)) {
                    visitor.character({open, r.at() - 1, b, CharKind::brokenEnd});
                    broken = true;
                    break;
                }
            }
            if (!broken) return open;
            continue;
        }
        const Group* group = findGroup(d);
        if (group == nullptr) {
            visitor.character({open, open + 1, d, CharKind::notCommand});
            continue;
        }
        const ScriptCommand c = readCommand(r, open, *group, counts);
        // A resumption must lie ahead of the command, so the walk always ends.
        if (const size_t resume = visitor.command(c); resume != kNone && resume > open) r.seek(resume);
    }
    return kNone;
}

}  // namespace intro::script
