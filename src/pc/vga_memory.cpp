// Processor access to video memory: the window chosen by Miscellaneous bits
// 2-3, then chain-4, odd/even or sequential plane addressing. Only write mode 0
// without set/reset, rotation, logic operations or bit mask is modelled: the
// byte written goes unchanged to every enabled plane.
#include <cstring>

#include "pc/vga.h"

namespace pc {

namespace {
// Must stay a power of two: offsets are wrapped into a plane with `& (kPlaneSize - 1)`.
constexpr uint32_t kPlaneSize = 65536;
constexpr int kRows = 25, kColumns = 80;

enum class Addressing : uint8_t { Chain4, OddEven, Sequential };

bool validCell(int row, int column) {
    return row >= 0 && row < kRows && column >= 0 && column < kColumns;
}
// Doubled because odd/even addressing puts cells at even plane offsets: row 1, column 2 gives 2 *
// 82 = 164, so its character is at memory_[656]. Negative arguments would wrap in the cast, hence
// validCell first.
uint32_t cellOffset(int row, int column) {
    return static_cast<uint32_t>(2 * (kColumns * row + column));
}
}  // namespace

struct Vga::Decoded {
    uint32_t base = 0xA0000;
    uint32_t size = 0x10000;
    Addressing write = Addressing::Chain4;
    Addressing read = Addressing::Chain4;
    uint8_t mapMask = 0x0F;
    uint8_t readMap = 0;
};

Vga::Decoded Vga::decode() const {
    static constexpr uint32_t kBase[4] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
    static constexpr uint32_t kSize[4] = {0x20000, 0x10000, 0x8000, 0x8000};
    Decoded d;
    const unsigned window = (graphics_[6] >> 2) & 3;
    d.base = kBase[window];
    d.size = kSize[window];
    const uint8_t memoryMode = sequencer_[4];
    // Chain-4 overrides both directions. Otherwise writes follow the sequencer and reads the
    // graphics controller, so a program that changes only one of them gets different write and
    // read addressing.
    if (memoryMode & 0x08) {
        d.write = d.read = Addressing::Chain4;
    } else {
        d.write = (memoryMode & 0x04) ? Addressing::Sequential : Addressing::OddEven;
        d.read = (graphics_[5] & 0x10) ? Addressing::OddEven : Addressing::Sequential;
    }
    d.mapMask = sequencer_[2] & 0x0F;
    d.readMap = graphics_[4] & 3;
    return d;
}

// Offsets wrap at 64K, so in the 128K window a sequential write at 10000h lands on offset 0.
void Vga::writePlanes(uint32_t offset, uint8_t value, uint8_t planeMask) {
    uint8_t* cell = &memory_[4 * (offset & (kPlaneSize - 1))];
    for (int p = 0; p < 4; ++p)
        if (planeMask & (1u << p)) cell[p] = value;
}

uint8_t Vga::readMemory(uint32_t linear) {
    const Decoded d = decode();
    if (linear < d.base || linear - d.base >= d.size) return 0xFF;
    const uint32_t a = linear - d.base;
    switch (d.read) {
        case Addressing::Chain4:
            // This works out to index a itself: a = 5 is plane 1, offset 1, index 4 * 1 + 1 = 5.
            // The block copies rely on it.
            return memory_[4 * ((a >> 2) & (kPlaneSize - 1)) + (a & 3)];
        case Addressing::OddEven:
            // Bit 1 of Read Map picks the plane pair and the address's low bit the plane within
            // it: a = 3 with Read Map 0 reads plane 1, offset 2.
            return memory_[4 * ((a & ~1u) & (kPlaneSize - 1)) + ((d.readMap & 2) | (a & 1))];
        case Addressing::Sequential:
            break;
    }
    return memory_[4 * (a & (kPlaneSize - 1)) + d.readMap];
}

void Vga::writeMemory(uint32_t linear, uint8_t value) {
    const Decoded d = decode();
    if (linear < d.base || linear - d.base >= d.size) return;
    const uint32_t a = linear - d.base;
    switch (d.write) {
        case Addressing::Chain4:
            // One plane at most is written: a = 6 goes to offset 1 of plane 2, and is dropped if
            // Map Mask bit 2 is clear.
            writePlanes(a >> 2, value, static_cast<uint8_t>(d.mapMask & (1u << (a & 3))));
            return;
        case Addressing::OddEven:
            // Even addresses reach planes 0 and 2, odd ones 1 and 3, as Map Mask allows.
            writePlanes(a & ~1u, value, static_cast<uint8_t>(d.mapMask & ((a & 1) ? 0x0A : 0x05)));
            return;
        case Addressing::Sequential:
            writePlanes(a, value, d.mapMask);
            return;
    }
}

void Vga::readBlock(uint32_t linear, uint8_t* destination, size_t count) {
    const Decoded d = decode();
    // Comparing count with the room left avoids an overflowing sum. A block crossing the window's
    // end takes the byte loop, which yields FFh for the part outside.
    if (d.read == Addressing::Chain4 && linear >= d.base && linear - d.base <= d.size &&
        count <= d.size - (linear - d.base)) {
        // Chain-4 storage is linear: byte a sits at index a.
        std::memcpy(destination, &memory_[linear - d.base], count);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        destination[i] = readMemory(static_cast<uint32_t>(linear + i));
}

void Vga::writeBlock(uint32_t linear, const uint8_t* source, size_t count) {
    const Decoded d = decode();
    // The copy needs all four planes enabled, since it would overwrite bytes of planes that Map
    // Mask protects.
    if (d.write == Addressing::Chain4 && d.mapMask == 0x0F && linear >= d.base &&
        linear - d.base <= d.size && count <= d.size - (linear - d.base)) {
        std::memcpy(&memory_[linear - d.base], source, count);
        return;
    }
    for (size_t i = 0; i < count; ++i) writeMemory(static_cast<uint32_t>(linear + i), source[i]);
}

// The buffer is shared by all calls despite the const, so pointers obtained for two planes show
// the same, latest one.
const uint8_t* Vga::plane(int n) const {
    const size_t p = static_cast<size_t>(n & 3);
    for (size_t o = 0; o < kPlaneSize; ++o) planeCopy_[o] = memory_[4 * o + p];
    return planeCopy_.data();
}

// The text screen as the CRTC fetches it: characters from plane 0 and
// attributes from plane 1, at the cell's even offset.
uint8_t Vga::textCharacter(int row, int column) const {
    return validCell(row, column) ? memory_[4 * cellOffset(row, column)] : 0;
}

uint8_t Vga::textAttribute(int row, int column) const {
    return validCell(row, column) ? memory_[4 * cellOffset(row, column) + 1] : 0;
}

// Bypasses the window and Map Mask, so it works whatever the registers hold, and leaves the font
// in plane 2 alone.
void Vga::setTextCell(int row, int column, uint8_t character, uint8_t attribute) {
    if (!validCell(row, column)) return;
    uint8_t* cell = &memory_[4 * cellOffset(row, column)];
    cell[0] = character;
    cell[1] = attribute;
}

}  // namespace pc
