#include "palette/cycling.h"

#include "image/layout.h"
#include "machine/vga_services.h"

namespace intro {

namespace {

constexpr uint8_t kDirectionDown = 1;
constexpr uint8_t kDirectionOff = 2;

// The DAC accesses of a rotation, in line and port for port (the three
// components of an entry as a string, REP INSB or REP OUTSB). Each runs with
// interrupts masked so that nothing can move the DAC indices in between.

uint8_t* scratchRgb(Player& p) { return p.image.bytes(layout::kScratchRgb, 3).data(); }

// Reads entry `entry` into ScratchRgb.
void liftIntoScratch(Player& p, uint8_t entry) {
    p.pc.cli();
    p.pc.out8(kDacReadIndex, entry);
    p.pc.repIn8(kDacData, scratchRgb(p), 3);
    p.pc.sti();
}

// Writes ScratchRgb into entry `entry`.
void dropFromScratch(Player& p, uint8_t entry) {
    p.pc.cli();
    p.pc.out8(kDacWriteIndex, entry);
    p.pc.repOut8(kDacData, scratchRgb(p), 3);
    p.pc.sti();
}

// Copies the triple of entry `from` into entry `to`: red, green, blue.
void moveEntry(Player& p, uint8_t from, uint8_t to) {
    uint8_t rgb[3];
    p.pc.cli();
    p.pc.out8(kDacReadIndex, from);
    p.pc.repIn8(kDacData, rgb, 3);
    p.pc.out8(kDacWriteIndex, to);
    p.pc.repOut8(kDacData, rgb, 3);
    p.pc.sti();
}

}  // namespace

// The moving loops test their index after each move and wrap at 8 bits, so
// each runs at most 256 times. A slot with first == last therefore goes once
// around all 256 entries: the other 255 rotate as one ring that skips entry
// `first`, which keeps its triple. That is the documented behaviour, and it
// stays bounded and inside the DAC.

void rotateSlotDown(Player& p, unsigned slot) {
    const uint8_t first = layout::kCycleFirst.get(p.image, slot);
    const uint8_t last = layout::kCycleLast.get(p.image, slot);
    liftIntoScratch(p, first);
    const uint8_t stop = static_cast<uint8_t>(last + 1);
    uint8_t i = static_cast<uint8_t>(first + 1);
    do {
        moveEntry(p, i, static_cast<uint8_t>(i - 1));
        ++i;
    } while (i != stop);
    dropFromScratch(p, last);
}

void rotateSlotUp(Player& p, unsigned slot) {
    const uint8_t first = layout::kCycleFirst.get(p.image, slot);
    const uint8_t last = layout::kCycleLast.get(p.image, slot);
    liftIntoScratch(p, last);
    const uint8_t stop = static_cast<uint8_t>(first - 1);
    uint8_t i = static_cast<uint8_t>(last - 1);
    do {
        moveEntry(p, i, static_cast<uint8_t>(i + 1));
        --i;
    } while (i != stop);
    dropFromScratch(p, first);
}

void cyclePalettes(Player& p) {
    waitRetrace(p);
    for (unsigned slot = 0; slot < layout::kCycleSlots; ++slot) {
        const uint8_t direction = layout::kCycleDirection.get(p.image, slot);
        if (direction == kDirectionOff) continue;  // an off slot keeps its count
        const uint8_t counter = static_cast<uint8_t>(layout::kCycleCounter.get(p.image, slot) + 1);
        layout::kCycleCounter.set(p.image, slot, counter);
        // Signed compare: delays 128 to 255 are negative and step on every pass.
        const auto delay = static_cast<int8_t>(layout::kCycleDelay.get(p.image, slot));
        if (static_cast<int8_t>(counter) < delay) continue;
        layout::kCycleCounter.set(p.image, slot, 0);
        if (direction == kDirectionDown)
            rotateSlotDown(p, slot);
        else
            rotateSlotUp(p, slot);
    }
}

}  // namespace intro
