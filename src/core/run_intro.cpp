/*
 * Drives the intro from start to end: runIntro plays the entry effect, sets mode 13h, hooks the
 * timer tick, shows the picture, repeats runFrame until a key is pressed, then undoes the setup in
 * turn and exits through DOS. Settings and the saved vector live in the player's image, which the
 * steps share.
 */
#include "core/run_intro.h"

#include <algorithm>

#include "image/layout.h"
#include "machine/timer_services.h"
#include "machine/vga_services.h"
#include "music/music_player.h"
#include "palette/cycling.h"
#include "scroller/band.h"
#include "scroller/glyphs.h"
#include "textfx/entry_effects.h"
#include "transitions/transitions.h"

namespace intro {

using namespace layout;

namespace {

constexpr uint8_t kTimerTickInterrupt = 0x1C;

// A StartupConfig index outside its table plays the table's first entry: no
// entry effect, the instant copy.
EntryEffect entryEffectAt(uint8_t index) {
    const auto& table = entryEffectTable();
    return index < table.size() ? table[index] : table[0];
}

Transition transitionAt(uint8_t index) {
    const auto& table = transitionTable();
    return index < table.size() ? table[index] : table[0];
}

// Stores the segment first and the offset two bytes on; savedTickVector must read them in that
// same order.
void saveTickVector(Player& p) {
    const pc::FarPtr saved = p.pc.dosGetVector(kTimerTickInterrupt);
    p.image.setU16(kSavedTickVector, saved.segment);
    p.image.setU16(kSavedTickVector + 2, saved.offset);
}

pc::FarPtr savedTickVector(const Player& p) {
    return {p.image.u16(kSavedTickVector), p.image.u16(kSavedTickVector + 2)};
}

}  // namespace

void loadNoteCount(Player& p) { kNoteCount.set(p.image, kSongNoteCount.get(p.image)); }

void loadPicturePalette(Player& p) {
    setPalette(p, 0, 256, p.image.bytes(kPicturePalette, kPaletteSize).data());
}

void clearPicture(Player& p, uint8_t exitTransition) {
    // The closing fade needs the pixels still there; other transitions then find a picture of
    // zeros to bring in.
    if (exitTransition == kClosingFade) return;
    auto pixels = p.image.bytes(kPicturePixels, kPicturePixelCount);
    std::fill(pixels.begin(), pixels.end(), uint8_t{0});
}

void showBanner(Player& p) {
    uint8_t row[2 * kExitBannerSize];
    for (size_t i = 0; i < kExitBannerSize; ++i) {
        row[2 * i] = p.image.exitBanner[i];
        // Text memory holds character and attribute in pairs; 07h is light grey on black.
        row[2 * i + 1] = 0x07;
    }
    p.pc.writeBlock({pc::kTextSegment, 0}, row, sizeof row);
}

void runFrame(Player& p) {
    cyclePalettes(p);
    scrollStep(p);
    moveBand(p);
    composeBand(p);
}

void runIntro(Player& p) {
    p.runFrame = runFrame;

    entryEffectAt(kEntryEffect.get(p.image))(p);

    setVideoMode(p, kMode13h);
    loadNoteCount(p);
    // Must come before the hook is set, or the saved vector would be the intro's own handler.
    saveTickVector(p);
    p.pc.dosSetVector(kTimerTickInterrupt, p.pc.handlerVector(tickHookEntry, &p));
    // Follows the mode change, since setting a mode loads the BIOS's default colours.
    loadPicturePalette(p);

    // The closing fade runs frames, which need the font settings; as an
    // opening transition it gets them before it starts.
    const uint8_t show = kShowTransition.get(p.image);
    if (show == kClosingFade) applyFontSettings(p);
    transitionAt(show)(p);
    applyFontSettings(p);

    // At least one frame runs, even if a key is already waiting.
    do {
        runFrame(p);
    } while (!p.pc.biosKeyAvailable());
    // Takes the key out of the buffer, so that it does not turn up at the DOS prompt.
    p.pc.biosReadKey();

    const uint8_t exit = kExitTransition.get(p.image);
    clearPicture(p, exit);
    transitionAt(exit)(p);

    p.pc.dosSetVector(kTimerTickInterrupt, savedTickVector(p));
    // Silenced after the vector is back, when the intro's tick handler can no longer run.
    speakerOff(p);
    setVideoMode(p, kMode03h);
    showBanner(p);
    p.pc.dosWriteChar(0x0D);
    p.pc.dosExit(0);
    // The seam's dosExit never returns (g++ does not carry [[noreturn]]
    // through a virtual call).
    __builtin_unreachable();
}

}  // namespace intro
