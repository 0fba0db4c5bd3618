/*
 * Puts the picture held in the image onto the graphics screen, in one go or strip by strip. A wipe
 * is a loop over a step number k: it turns k into the rows or columns to copy, and endStep then
 * turns the colours and waits for the retrace, which sets the pace. Picture and screen share one
 * layout, so a pixel has the same offset in both. The table at the end lets callers pick a
 * transition by number and takes in two fades from the palette code.
 */
#include "transitions/transitions.h"

#include "image/layout.h"
#include "machine/vga_services.h"
#include "palette/cycling.h"
#include "palette/fades.h"

namespace intro {

namespace {

constexpr unsigned kWidth = layout::kPictureWidth;
constexpr unsigned kHeight = layout::kPictureHeight;

const uint8_t* pixels(Player& p) {
    return p.image.bytes(layout::kPicturePixels, layout::kPicturePixelCount).data();
}

// The largest offset is 320 * 199 + 319 = 63999, so it fits in 16 bits and the cast loses nothing
// for coordinates on the screen.
pc::FarPtr screenAt(unsigned x, unsigned y) {
    return {pc::kGraphicsSegment, static_cast<uint16_t>(kWidth * y + x)};
}

// A row left to right, as one block.
void copyRow(Player& p, unsigned y) {
    p.pc.writeBlock(screenAt(0, y), pixels(p) + kWidth * y, kWidth);
}

// A column top to bottom, pixel by pixel.
void copyColumn(Player& p, unsigned x) {
    const uint8_t* source = pixels(p);
    for (unsigned y = 0; y < kHeight; ++y) p.pc.writeByte(screenAt(x, y), source[kWidth * y + x]);
}

// Two columns row by row: (a, y), then (b, y), for y from the top.
void copyColumnPair(Player& p, unsigned a, unsigned b) {
    const uint8_t* source = pixels(p);
    for (unsigned y = 0; y < kHeight; ++y) {
        p.pc.writeByte(screenAt(a, y), source[kWidth * y + a]);
        p.pc.writeByte(screenAt(b, y), source[kWidth * y + b]);
    }
}

// What follows every wipe step: the colours keep turning, then the retrace.
void endStep(Player& p) {
    cyclePalettes(p);
    waitRetrace(p);
}

}  // namespace

void copyAtOnce(Player& p) {
    displayOff(p);
    p.pc.writeBlock(screenAt(0, 0), pixels(p), layout::kPicturePixelCount);
    displayOn(p);
}

void wipeUp(Player& p) {
    const uint8_t* source = pixels(p);
    for (unsigned k = 0; k < kHeight; ++k) {
        // k counts up because an unsigned y counting down past row 0 would wrap around; the first
        // step gives 199, the last 0.
        const unsigned y = kHeight - 1 - k;
        // From the right end to the left, one word (two pixels) at a time.
        for (unsigned x = kWidth; x >= 2; x -= 2)
            p.pc.writeBlock(screenAt(x - 2, y), source + kWidth * y + x - 2, 2);
        endStep(p);
    }
}

void wipeDown(Player& p) {
    for (unsigned k = 0; k < kHeight; ++k) {
        copyRow(p, k);
        endStep(p);
    }
}

void wipeLeft(Player& p) {
    for (unsigned k = 0; k < kWidth; ++k) {
        copyColumn(p, kWidth - 1 - k);
        endStep(p);
    }
}

void wipeRight(Player& p) {
    for (unsigned k = 0; k < kWidth; ++k) {
        copyColumn(p, k);
        endStep(p);
    }
}

// An odd height would leave the middle row uncopied, since each step takes two rows.
void wipeRowsInward(Player& p) {
    for (unsigned k = 0; k < kHeight / 2; ++k) {
        copyRow(p, k);
        copyRow(p, kHeight - 1 - k);
        endStep(p);
    }
}

void wipeRowsOutward(Player& p) {
    for (unsigned k = 0; k < kHeight / 2; ++k) {
        copyRow(p, kHeight / 2 - 1 - k);
        copyRow(p, kHeight / 2 + k);
        endStep(p);
    }
}

void wipeColumnsInward(Player& p) {
    for (unsigned k = 0; k < kWidth / 2; ++k) {
        copyColumnPair(p, k, kWidth - 1 - k);
        endStep(p);
    }
}

void wipeColumnsOutward(Player& p) {
    for (unsigned k = 0; k < kWidth / 2; ++k) {
        copyColumnPair(p, kWidth / 2 - 1 - k, kWidth / 2 + k);
        endStep(p);
    }
}

// The position is the number callers index by, so reordering changes what a number selects. Too
// few entries would still compile and leave null pointers at the end.
const std::array<Transition, layout::kTransitionCount>& transitionTable() {
    static constexpr std::array<Transition, layout::kTransitionCount> table{
        copyAtOnce,         wipeUp,         wipeDown,          wipeLeft,
        wipeRight,          wipeRowsInward, wipeRowsOutward,   wipeColumnsInward,
        wipeColumnsOutward, fadeInPicture,  fadeOutWithFrames,
    };
    return table;
}

}  // namespace intro
