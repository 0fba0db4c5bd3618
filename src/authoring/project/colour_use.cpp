/*
 * Finds which palette entries the script and the cycling slots use, by walking the script with a
 * visitor that tracks the slots' state. Commands that draw or repaint are recorded as they are
 * met, slot changes only when a character follows or the walk ends. Each use keeps the offset of
 * its command, or kNoCommand for a slot still as the image set it.
 */
#include "authoring/project/colour_use.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>

#include "image/layout.h"
#include "image/script_walk.h"

namespace intro::authoring {

using namespace layout;

namespace {

// The largest colour-list index each gradient pattern uses.
constexpr std::array<unsigned, 9> kPatternLastIndex = {31, 31, 7, 7, 38, 38, 38, 38, 18};

class ColourScan : public script::ScriptVisitor {
   public:
    explicit ColourScan(const IntroImage& image) : image_(image) {
        for (size_t i = 0; i < kCycleSlots; ++i)
            slots_[i] = {kCycleFirst.get(image, i), kCycleLast.get(image, i),
                         kCycleDirection.get(image, i), ColourUse::kNoCommand, std::string()};
        for (size_t i = 0; i < counts_.size(); ++i) counts_[i] = kPatternColourCounts.get(image, i);
    }

    std::vector<ColourUse> run() {
        const auto text = image_.bytes(kScriptText, kScriptTextSize);
        noteCycling();
        // The second pass starts with the slots as the first left them, so a Cf near the start
        // also combines with a last entry set further on. Uses already recorded are dropped by
        // add.
        for (int pass = 0; pass < 2; ++pass) {
            const size_t end = script::walkScript(text, counts_, *this);
            noteCycling();
            if (end == script::kNone) break;
        }
        return uses_;
    }

   private:
    struct Slot {
        uint8_t first, last, direction;
        size_t by;  // the command that set it last
        std::string command;
    };

    // Waiting for a character keeps half-made ranges out: with slot 0 turning 245 to 252, Cf 0,20
    // and Cl 0,30 in a row give 20 to 30, not 20 to 252.
    void character(const script::ScriptChar&) override {
        if (slotsChanged_) noteCycling();
    }

    size_t command(const script::ScriptCommand& c) override {
        // The code below indexes v without checking its size, so incomplete commands must stop
        // here.
        if (!c.known || !c.complete) return script::kNone;
        std::vector<unsigned> v;
        std::string text = c.name();
        for (size_t i = 0; i < c.tokens.size(); ++i) {
            v.push_back(c.tokens[i].value);
            text += (i == 0 ? " " : ",") + std::to_string(c.tokens[i].value);
        }
        const auto byte = [](unsigned x) { return static_cast<uint8_t>(x & 0xFF); };
        const std::string name = c.name();
        EntrySet entries;
        if (name == "Tc" && byte(v[0]) != 0) entries.set(byte(v[0]));
        if ((name == "Ti" || name == "Tg") && v[0] <= 8) {
            // With a pattern count of 3, Ti takes indexes 0 to 3 and Tg 0 to 2. A count of 0 wraps
            // round in the Tg case, and the loop's own test on the count is what keeps entries
            // out.
            const unsigned last = std::min<unsigned>(
                kPatternLastIndex[v[0]], name == "Ti" ? counts_[v[0]] : counts_[v[0]] - 1u);
            for (unsigned i = 0; i <= last && counts_[v[0]] > 0; ++i) {
                // Ti counts up from its second value and wraps at 256: from 250 with a last index
                // of 7 it covers 250 to 255, 0 and 1, of which 0 is left out.
                const unsigned colour =
                    name == "Ti" ? (v[1] + i) & 0xFF : (i + 1 < v.size() ? byte(v[i + 1]) : 0);
                if (colour != 0) entries.set(colour);
            }
        }
        if (entries.any()) add(ColourUse::Kind::Text, entries, c.open, text, 0);
        if (name == "Pc") {
            EntrySet set;
            set.set(byte(v[0]));
            add(ColourUse::Kind::SetByScript, set, c.open, text, 0);
        }
        if (c.group == 'C' && v[0] <= 15) {
            Slot& s = slots_[v[0]];
            if (name == "Cc") s.first = byte(v[1]), s.last = byte(v[2]), s.direction = byte(v[3]);
            if (name == "Cd") s.direction = byte(v[1]);
            if (name == "Cf") s.first = byte(v[1]);
            if (name == "Cl") s.last = byte(v[1]);
            // Cs leaves the range and direction alone, so it does not become the command the slot
            // is reported under. The commas keep all three assignments under the if.
            if (name != "Cs") s.by = c.open, s.command = text, slotsChanged_ = true;
        }
        return script::kNone;
    }

    // The ranges of the slots that are on, as they stand now.
    void noteCycling() {
        slotsChanged_ = false;
        for (unsigned i = 0; i < kCycleSlots; ++i) {
            const Slot& s = slots_[i];
            if (s.direction == 2) continue;
            EntrySet entries;
            // Runs round the end of the palette when first lies above last: 250 to 3 gives 250 to
            // 255 and 0 to 3. Equal ends give a single entry.
            for (unsigned e = s.first;; e = (e + 1) & 0xFF) {
                entries.set(e);
                if (e == s.last) break;
            }
            add(ColourUse::Kind::Cycling, entries, s.by, s.command, i);
        }
    }

    void add(ColourUse::Kind kind, const EntrySet& entries, size_t offset,
             const std::string& command, unsigned slot) {
        // The offset is part of the key, so the same range set by two commands is kept for both.
        // The entries go in as text because a bitset has no ordering for std::set.
        const auto key = std::make_tuple(kind, offset, slot, entries.to_string());
        if (!seen_.insert(key).second) return;
        uses_.push_back({kind, entries, offset, command, slot});
    }

    const IntroImage& image_;
    std::array<Slot, kCycleSlots> slots_{};
    script::PatternCounts counts_{};
    bool slotsChanged_ = false;  // since the ranges were last noted
    std::vector<ColourUse> uses_;
    std::set<std::tuple<ColourUse::Kind, size_t, unsigned, std::string>> seen_;
};

}  // namespace

std::vector<ColourUse> effectColours(const IntroImage& image) { return ColourScan(image).run(); }

EntrySet entriesOf(const std::vector<ColourUse>& uses) {
    EntrySet all;
    for (const ColourUse& u : uses) all |= u.entries;
    return all;
}

// Entries 1, 2, 5, 6 and 7 become "entries 1, 2 and 5 to 7": a run of two is written out, yet
// joined as one item.
std::string describeEntries(const EntrySet& entries) {
    std::vector<std::string> runs;
    for (unsigned e = 0; e < 256;) {
        if (!entries[e]) {
            ++e;
            continue;
        }
        unsigned end = e;
        while (end + 1 < 256 && entries[end + 1]) ++end;
        runs.push_back(end == e       ? std::to_string(e)
                       : end == e + 1 ? std::to_string(e) + ", " + std::to_string(end)
                                      : std::to_string(e) + " to " + std::to_string(end));
        e = end + 1;
    }
    if (runs.empty()) return "no entries";
    std::string out = entries.count() == 1 ? "entry " : "entries ";
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i > 0) out += i + 1 == runs.size() ? " and " : ", ";
        out += runs[i];
    }
    return out;
}

}  // namespace intro::authoring
