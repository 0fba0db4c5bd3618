#include "palette/fades.h"

#include "image/layout.h"
#include "machine/vga_services.h"

namespace intro {

namespace {

constexpr int kFadeSteps = 64;
constexpr unsigned kEntries = 256;

uint8_t* paletteWork(Player& p) {
    return p.image.bytes(layout::kPaletteWork, layout::kPaletteSize).data();
}

}  // namespace

void fadeToBlackStep(Player& p) {
    uint8_t* work = paletteWork(p);
    readPalette(p, 0, kEntries, work);
    for (size_t i = 0; i < layout::kPaletteSize; ++i)
        if (work[i] != 0) --work[i];
    waitRetrace(p);
    setPalette(p, 0, kEntries, work);
}

void fadeToBlack(Player& p) {
    for (int step = 0; step < kFadeSteps; ++step) fadeToBlackStep(p);
}

void fadeOutWithFrames(Player& p) {
    for (int step = 1; step <= kFadeSteps; ++step) {
        fadeToBlackStep(p);
        if (step < kFadeSteps && p.runFrame != nullptr) p.runFrame(p);
    }
}

void fadeInStep(Player& p) {
    uint8_t* work = paletteWork(p);
    const uint8_t* target = p.image.bytes(layout::kPicturePalette, layout::kPaletteSize).data();
    readPalette(p, 0, kEntries, work);
    for (size_t i = 0; i < layout::kPaletteSize; ++i)
        if (work[i] != target[i]) ++work[i];
    // Two waits in a row: the second returns at once while the retrace that
    // ended the first is still under way.
    waitRetrace(p);
    waitRetrace(p);
    setPalette(p, 0, kEntries, work);
}

void fadeInPicture(Player& p) {
    // Black out the DAC in one stretch with interrupts masked.
    p.pc.cli();
    p.pc.out8(kDacWriteIndex, 0);
    for (size_t i = 0; i < layout::kPaletteSize; ++i) p.pc.out8(kDacData, 0);
    p.pc.sti();
    // The picture lands on a black palette: no retrace wait, no blanking.
    p.pc.writeBlock({pc::kGraphicsSegment, 0},
                    p.image.bytes(layout::kPicturePixels, layout::kPicturePixelCount).data(),
                    layout::kPicturePixelCount);
    for (int step = 0; step < kFadeSteps; ++step) fadeInStep(p);
}

}  // namespace intro
