#include "scroller/script_reader.h"

#include "image/layout.h"
#include "scroller/commands.h"

namespace intro {

using namespace layout;

namespace {

constexpr uint8_t kOpen = '[';
constexpr uint8_t kClose = ']';
constexpr uint8_t kComma = ',';
constexpr uint8_t kSpace = 0x20;

constexpr char kGroupLetters[] = "CMPTS";
using GroupHandler = void (*)(Player&, uint8_t);
constexpr GroupHandler kGroupHandlers[] = {runCycleCommand, runMusicCommand, runPaletteCommand,
                                           runTextCommand, runScreenCommand};
static_assert(sizeof(kGroupHandlers) / sizeof(kGroupHandlers[0]) == sizeof(kGroupLetters) - 1);

// The bytes one fetch may read. A script that keeps its limits reads less than
// one pass of ScriptText per character (the end marker stops it); a script of
// nothing but commands, or a token that never ends, runs into this bound, and
// the fetch then ends as at the end marker: a space, and the script restarts.
static_assert(kScriptReadsPerFetch == 2 * kScriptTextSize);

bool budgetSpent(const Player& p) { return p.scriptReadsSpent; }

void startFetch(Player& p) {
    p.scriptReadsLeft = kScriptReadsPerFetch;
    p.scriptReadsSpent = false;
}

}  // namespace

uint8_t readScriptChar(Player& p) {
    // With the budget spent every read is a ']', which ends every token and
    // command at once without moving the cursor.
    if (p.scriptReadsLeft == 0) {
        p.scriptReadsSpent = true;
        return kClose;
    }
    --p.scriptReadsLeft;
    uint16_t cursor = static_cast<uint16_t>(kScriptCursor.get(p.image) + 1);
    if (cursor >= kScriptTextSize) cursor = 0;
    kScriptCursor.set(p.image, cursor);
    return p.image.u8(kScriptText + cursor);
}

bool findLetter(const char* list, uint8_t byte, unsigned& index) {
    for (unsigned i = 0; list[i] != 0; ++i) {
        if (static_cast<uint8_t>(list[i]) == byte) {
            index = i;
            return true;
        }
    }
    return false;
}

uint16_t parseDecimal(const Player& p) {
    uint16_t value = 0;
    for (size_t i = 0; i < kParamBufferSize; ++i) {
        const uint8_t b = p.image.u8(kParamBuffer + i);
        if (b < '0' || b > '9') break;
        value = static_cast<uint16_t>(value * 10 + (b - '0'));
    }
    return value;
}

uint16_t readParam(Player& p) {
    // The first byte is part of the token whatever it is. A token longer than
    // ParamBuffer is read to its end, but only its first bytes are kept.
    size_t stored = 0;
    uint8_t b = readScriptChar(p);
    p.image.setU8(kParamBuffer + stored++, b);
    do {
        b = readScriptChar(p);
        if (stored < kParamBufferSize) p.image.setU8(kParamBuffer + stored++, b);
    } while (b != kComma && b != kClose);
    if (b == kClose && !budgetSpent(p))
        kScriptCursor.set(p.image, static_cast<uint16_t>(kScriptCursor.get(p.image) - 1));
    return parseDecimal(p);
}

uint8_t handleCommands(Player& p, uint8_t ch, bool& endOfScript) {
    endOfScript = false;
    if (ch == kOpen) startFetch(p);
    for (;;) {
        if (ch != kOpen) return ch;
        const uint8_t d = readScriptChar(p);
        if (d == kOpen) return kOpen;
        if (d == 'E') {
            for (const uint8_t expected : {uint8_t{'N'}, uint8_t{'D'}, kClose}) {
                const uint8_t b = readScriptChar(p);
                if (b != expected) return b;
            }
            endOfScript = true;
            return kSpace;
        }
        unsigned group = 0;
        if (!findLetter(kGroupLetters, d, group)) return d;
        const uint8_t s = readScriptChar(p);
        kGroupHandlers[group](p, s);
        if (budgetSpent(p)) return kSpace;
        ch = readScriptChar(p);
    }
}

uint8_t fetchTextChar(Player& p) {
    startFetch(p);
    bool end = false;
    const uint8_t drawn = handleCommands(p, readScriptChar(p), end);
    if (end || budgetSpent(p)) {
        kScriptCursor.set(p.image, 0xFFFF);
        return kSpace;
    }
    return drawn;
}

}  // namespace intro
