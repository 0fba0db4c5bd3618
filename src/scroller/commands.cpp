#include "scroller/commands.h"

#include <algorithm>

#include "image/layout.h"
#include "machine/timer_services.h"
#include "machine/vga_services.h"
#include "scroller/colour_maps.h"
#include "scroller/glyphs.h"
#include "scroller/script_reader.h"

namespace intro {

using namespace layout;

namespace {

using CommandHandler = void (*)(Player&);

uint8_t readByteParam(Player& p) { return static_cast<uint8_t>(readParam(p)); }

// The common frame of the lettered groups: sub-letter, separator, the
// command's own parameters, closing byte. An unknown sub-letter ends the
// command at once, and what follows is read as text.
template <size_t N>
void runLetteredGroup(Player& p, uint8_t s, const char* letters,
                      const CommandHandler (&handlers)[N]) {
    unsigned index = 0;
    if (!findLetter(letters, s, index) || index >= N) return;
    readScriptChar(p);  // separator, any byte
    handlers[index](p);
    readScriptChar(p);  // closing byte
}

// --- C: cycling slots (slot numbers wrap at 16 through the tables) ---

void cycleAll(Player& p) {
    const uint16_t slot = readParam(p);
    kCycleFirst.set(p.image, slot, readByteParam(p));
    kCycleLast.set(p.image, slot, readByteParam(p));
    kCycleDirection.set(p.image, slot, readByteParam(p));
    kCycleDelay.set(p.image, slot, readByteParam(p));
}

template <const U8Table& Field>
void cycleOne(Player& p) {
    const uint16_t slot = readParam(p);
    Field.set(p.image, slot, readByteParam(p));
}

constexpr CommandHandler kCycleHandlers[] = {cycleAll, cycleOne<kCycleDelay>,
                                             cycleOne<kCycleDirection>, cycleOne<kCycleFirst>,
                                             cycleOne<kCycleLast>};
static_assert(std::size(kCycleHandlers) == sizeof(kCycleLetters) - 1);

// --- P: palette entries ---

void paletteColour(Player& p) {
    const uint8_t index = readByteParam(p);
    for (size_t c = 0; c < 3; ++c) p.image.setU8(kScratchRgb + c, readByteParam(p));
    setPalette(p, index, 1, p.image.bytes(kScratchRgb, 3).data());
}

// Restores entries of the picture's palette. The range is kept inside the
// palette: start at most 255, and the count cut at its end; a count of 0
// restores nothing.
void paletteRestore(Player& p) {
    const unsigned start = std::min<unsigned>(readParam(p), 255);
    const unsigned count = std::min<unsigned>(readParam(p), 256 - start);
    if (count == 0) return;
    setPalette(p, static_cast<uint8_t>(start), count,
               p.image.bytes(kPicturePalette + 3 * start, 3 * count).data());
}

constexpr CommandHandler kPaletteHandlers[] = {paletteColour, paletteRestore};
static_assert(std::size(kPaletteHandlers) == sizeof(kPaletteLetters) - 1);

// --- T: text, colours and band ---

void textFont(Player& p) {
    kFontSlot.set(p.image, readByteParam(p));
    applyFontSettings(p);
}

void textDoubleHeight(Player& p) {
    kDoubleHeight.set(p.image, readByteParam(p));
    applyFontSettings(p);
}

// n = 0, 1, 2, 3 gives 2, 4, 8, 8 pixels a frame: 6 is not a speed.
void textSpeed(Player& p) {
    uint16_t speed = static_cast<uint16_t>((readParam(p) + 1) * 2);
    if (speed == 6) speed = 8;
    kSpeed.set(p.image, speed);
    applyFontSettings(p);
}

void textOneColour(Player& p) {
    const uint8_t colour = readByteParam(p);
    std::fill_n(p.image.bytes(kColourMap, kColourMapSize).begin(), kColourMapSize, colour);
}

// The colour list is the head of PaletteWork; an entry index is a count of at
// most 255, so every write stays inside it.
void setColourListEntry(Player& p, unsigned index, uint8_t colour) {
    p.image.setU8(kPaletteWork + index % kPaletteSize, colour);
}

// K + 1 consecutive colours from start.
void textColourRun(Player& p) {
    const uint16_t pattern = readParam(p);
    const uint8_t start = readByteParam(p);
    const unsigned count = kPatternColourCounts.get(p.image, pattern);
    for (unsigned j = 0; j <= count; ++j)
        setColourListEntry(p, j, static_cast<uint8_t>(start + j));
    buildColourMap(p, pattern);
}

// K colours from the script; entry K keeps what it held.
void textColourList(Player& p) {
    const uint16_t pattern = readParam(p);
    const unsigned count = kPatternColourCounts.get(p.image, pattern);
    for (unsigned j = 0; j < count; ++j) setColourListEntry(p, j, readByteParam(p));
    buildColourMap(p, pattern);
}

// 3 reverses the motion (a still band starts moving up).
void textMotion(Player& p) {
    const uint8_t n = readByteParam(p);
    if (n == 3)
        kMotion.set(p.image, (kMotion.get(p.image) & 1) == 0 ? 1 : 0);
    else
        kMotion.set(p.image, n);
}

template <const U16Field& Field>
void textWord(Player& p) {
    Field.set(p.image, readParam(p));
}

// The first value goes to the last entry.
void textMasks(Player& p) {
    for (unsigned i = 0; i < kMaskColours.count; ++i)
        kMaskColours.set(p.image, kMaskColours.count - 1 - i, readParam(p));
}

constexpr CommandHandler kTextHandlers[] = {
    textFont,      textDoubleHeight,         textSpeed,           textOneColour,
    textColourRun, textColourList,           textMotion,          textWord<kClipLeft>,
    textWord<kClipRight>, textWord<kTopLimit>, textWord<kBottomLimit>, textMasks,
    textWord<kGlyphOffset>};
static_assert(std::size(kTextHandlers) == sizeof(kTextLetters) - 1);

// --- S: screen ---

void screenBlank(Player& p) {
    if (readByteParam(p) != 0)
        displayOn(p);
    else
        displayOff(p);
}

void screenWait(Player& p) { delayCentis(p, readParam(p)); }

constexpr CommandHandler kScreenHandlers[] = {screenBlank, screenWait};
static_assert(std::size(kScreenHandlers) == sizeof(kScreenLetters) - 1);

}  // namespace

void runCycleCommand(Player& p, uint8_t s) { runLetteredGroup(p, s, kCycleLetters, kCycleHandlers); }

void runPaletteCommand(Player& p, uint8_t s) {
    runLetteredGroup(p, s, kPaletteLetters, kPaletteHandlers);
}

void runTextCommand(Player& p, uint8_t s) { runLetteredGroup(p, s, kTextLetters, kTextHandlers); }

void runScreenCommand(Player& p, uint8_t s) {
    runLetteredGroup(p, s, kScreenLetters, kScreenHandlers);
}

// 2 restarts the song: the speaker is silenced and the note index reset
// before music is switched on, so the tick handler never sees music on with
// the old index. Any other value is stored as it stands; the music player
// guards an empty song.
void runMusicCommand(Player& p, uint8_t /*separator*/) {
    const uint8_t n = readByteParam(p);
    if (n == 2) {
        speakerOff(p);
        kNoteIndex.set(p.image, 0xFFFF);
        kMusicEnabled.set(p.image, 1);
    } else {
        kMusicEnabled.set(p.image, n);
    }
    readScriptChar(p);  // closing byte
}

}  // namespace intro
