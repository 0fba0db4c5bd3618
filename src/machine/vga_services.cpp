/*
 * Carries out palette transfers, the retrace wait, blanking and character-generator copies as
 * short sequences of port and memory accesses. The register lists around the character-generator
 * copies come from the image, so its bytes decide how the hardware is set up.
 */
#include "machine/vga_services.h"

#include "image/layout.h"

namespace intro {

void setVideoMode(Player& p, uint8_t mode) { p.pc.biosSetVideoMode(mode); }

// The components go through the data port as a string (REP OUTSB, REP INSB):
// the same accesses, in the same order, as a loop of single ones.
void setPalette(Player& p, uint8_t first, unsigned count, const uint8_t* rgb) {
    // The DAC moves on to the next component and entry by itself, so the index is written once,
    // ahead of the data.
    p.pc.out8(kDacWriteIndex, first);
    p.pc.repOut8(kDacData, rgb, 3 * count);
}

void readPalette(Player& p, uint8_t first, unsigned count, uint8_t* rgb) {
    p.pc.out8(kDacReadIndex, first);
    p.pc.repIn8(kDacData, rgb, 3 * count);
}

void waitRetrace(Player& p) {
    while ((p.pc.in8(kInputStatus1) & 0x08) == 0) {
    }
}

namespace {
constexpr uint8_t kClockingMode = 0x01;
constexpr uint8_t kScreenOffBit = 0x20;

void changeClockingMode(Player& p, bool screenOff) {
    p.pc.out8(kSequencerIndex, kClockingMode);
    // The register is read back first so that only the screen-off bit changes and the other
    // clocking bits survive.
    uint8_t value = p.pc.in8(kSequencerData);
    value = screenOff ? (value | kScreenOffBit) : (value & ~kScreenOffBit);
    p.pc.out8(kSequencerData, value);
}
}  // namespace

void displayOff(Player& p) { changeClockingMode(p, true); }
void displayOn(Player& p) { changeClockingMode(p, false); }

void writeRegisterList(Player& p, const uint8_t* list) {
    for (int pair = 0; pair < 5; ++pair) {
        const uint16_t index = pair < 2 ? kSequencerIndex : kGraphicsIndex;
        p.pc.out8(index, list[2 * pair]);
        // Each data port sits directly above its index port: 0x3C5 after 0x3C4, 0x3CF after 0x3CE.
        p.pc.out8(index + 1, list[2 * pair + 1]);
    }
}

namespace {
const uint8_t* registerList(Player& p, size_t offset) {
    return p.image.bytes(offset, layout::kRegisterListSize).data();
}
}  // namespace

void readCharGen(Player& p, uint8_t* destination) {
    // The order matters: this list opens the character generator for the copy, and the text-mode
    // list after the loop puts the registers back for display.
    writeRegisterList(p, registerList(p, layout::kCharGenAccessList));
    for (size_t i = 0; i < kCharGenSize; ++i)
        destination[i] = p.pc.readByte({pc::kGraphicsSegment, static_cast<uint16_t>(i)});
    writeRegisterList(p, registerList(p, layout::kTextModeList));
}

void writeCharGen(Player& p, const uint8_t* source) {
    writeRegisterList(p, registerList(p, layout::kCharGenAccessList));
    for (size_t i = 0; i < kCharGenSize; ++i)
        p.pc.writeByte({pc::kGraphicsSegment, static_cast<uint16_t>(i)}, source[i]);
    writeRegisterList(p, registerList(p, layout::kTextModeList));
}

pc::FarPtr queryRomFont(Player& p, uint8_t selector) { return p.pc.biosFontInfo(selector); }

}  // namespace intro
