/*
 * Checks what setMode leaves behind in the DAC, the registers, the planes and the cursor, read
 * back through accessors and ports. The tests for modes 13h and 03h first spoil state that the
 * mode set has to restore, so their expectations depend on the call and not on power-up values.
 * The last test covers the opposite case, what a mode set must leave as it was.
 */
#include <gtest/gtest.h>

#include <array>

#include "pc/rom_fonts.h"
#include "pc/vga.h"

namespace pc {
namespace {

std::array<uint8_t, 3> entry(const Vga& vga, int n) {
    return {vga.dac()[3 * n], vga.dac()[3 * n + 1], vga.dac()[3 * n + 2]};
}

// The 768 writes fill all 256 entries and bring the write index back to 0. Entry 77 then gets only
// its red byte, so a mode set has both a stale index and a stale component counter to reset.
void screenOffAndDirty(Vga& vga) {
    vga.writePort(0x3C4, 0x01);
    // Port 3C5h reads and writes the register chosen through 3C4h, here clocking mode. The OR
    // keeps its other bits and sets only bit 5, screen off.
    vga.writePort(0x3C5, static_cast<uint8_t>(vga.readPort(0x3C5) | 0x20));
    vga.writePort(0x3C8, 0);
    for (int i = 0; i < 768; ++i) vga.writePort(0x3C9, 0x2A);
    vga.writePort(0x3C8, 77);
    vga.writePort(0x3C9, 1);  // leave the DAC mid-entry
}

TEST(VgaModeSet, Mode13hLoadsTheDefault256ColourPalette) {
    struct Expect {
        int n;
        std::array<uint8_t, 3> rgb;
    };
    const Expect palette[] = {
        {0, {0, 0, 0}},     {1, {0, 0, 42}},     {6, {42, 21, 0}},   {7, {42, 42, 42}},
        {8, {21, 21, 21}},  {15, {63, 63, 63}},  {16, {0, 0, 0}},    {17, {5, 5, 5}},
        {31, {63, 63, 63}}, {32, {0, 0, 63}},    {33, {16, 0, 63}},  {36, {63, 0, 63}},
        {40, {63, 0, 0}},   {44, {63, 63, 0}},   {48, {0, 63, 0}},   {52, {0, 63, 63}},
        {55, {0, 16, 63}},  {56, {31, 31, 63}},  {80, {45, 45, 63}}, {104, {0, 0, 28}},
        {176, {0, 0, 16}},  {247, {11, 12, 16}}, {248, {0, 0, 0}},   {255, {0, 0, 0}},
    };
    Vga vga;
    // Puts non-zero bytes into planes 0 and 1, so the check for cleared planes has something to
    // clear.
    vga.setTextCell(0, 0, 'X', 0x1F);
    screenOffAndDirty(vga);
    vga.setMode(0x13);
    for (const Expect& e : palette) EXPECT_EQ(entry(vga, e.n), e.rgb) << "entry " << e.n;

    EXPECT_EQ(vga.mode(), 0x13);
    EXPECT_FALSE(vga.screenOff());
    EXPECT_EQ(vga.sequencer(4) & 0x08, 0x08) << "chain-4";
    EXPECT_EQ(vga.graphicsController(6) & 0x0C, 0x04) << "window A0000h 64K";
    for (int p = 0; p < 4; ++p) {
        const uint8_t* plane = vga.plane(p);
        EXPECT_TRUE(std::all_of(plane, plane + 65536, [](uint8_t b) { return b == 0; }))
            << "plane " << p;
    }
    vga.writePort(0x3C9, 5);  // the DAC starts a fresh entry 0
    // The 5 becomes the red of entry 0 only if the mode set reset the index from 77 and the
    // component counter from green.
    EXPECT_EQ(entry(vga, 0)[0], 5);
}

TEST(VgaModeSet, Mode03hLoadsTextStateAndFont) {
    Vga vga;
    vga.setMode(0x13);
    // Chain-4 sends address 2 to plane 2, offset 0, which is the first font byte in text mode. The
    // font load has to overwrite it for the comparison below to hold.
    vga.writeMemory(0xA0000 + 2, 0xEE);
    screenOffAndDirty(vga);
    vga.setCursor(5, 5);
    vga.setMode(0x03);

    EXPECT_EQ(vga.mode(), 0x03);
    EXPECT_FALSE(vga.screenOff());
    EXPECT_EQ(vga.cursorRow(), 0);
    EXPECT_EQ(vga.cursorColumn(), 0);
    EXPECT_EQ(vga.crtc(0x0A) & 0x1F, 13);
    EXPECT_EQ(vga.crtc(0x0B) & 0x1F, 14);
    EXPECT_EQ(vga.crtc(0x09) & 0x1F, 15) << "16 scan lines a cell";
    // The register values the player's text list writes.
    EXPECT_EQ(vga.sequencer(2), 0x03);
    EXPECT_EQ(vga.sequencer(4), 0x03);
    EXPECT_EQ(vga.graphicsController(4), 0x00);
    EXPECT_EQ(vga.graphicsController(5), 0x10);
    EXPECT_EQ(vga.graphicsController(6), 0x0E);

    for (int row : {0, 24})
        for (int column : {0, 79}) {
            EXPECT_EQ(vga.textCharacter(row, column), 0x20);
            EXPECT_EQ(vga.textAttribute(row, column), 0x07);
        }

    // The 16 text colours map onto DAC entries 0-5, 14h, 7, 38h-3Fh, which
    // hold the 64 EGA colours.
    const uint8_t mapping[16] = {0,    1,    2,    3,    4,    5,    0x14, 7,
                                 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    for (uint8_t c = 0; c < 16; ++c) EXPECT_EQ(vga.attributeController(c), mapping[c]);
    EXPECT_EQ(vga.attributeController(0x10) & 0x08, 0x08) << "blink enabled";
    // Bits 0 to 2 of the entry number add 42 to blue, green and red, bits 3 to 5 add 21 to the
    // same. 14h is 010100b: red 42, green 21.
    EXPECT_EQ(entry(vga, 0x14), (std::array<uint8_t, 3>{42, 21, 0})) << "brown";
    EXPECT_EQ(entry(vga, 7), (std::array<uint8_t, 3>{42, 42, 42}));
    EXPECT_EQ(entry(vga, 0x38), (std::array<uint8_t, 3>{21, 21, 21}));
    EXPECT_EQ(entry(vga, 0x39), (std::array<uint8_t, 3>{21, 21, 63}));
    EXPECT_EQ(entry(vga, 0x3F), (std::array<uint8_t, 3>{63, 63, 63}));
    EXPECT_EQ(entry(vga, 0x12), (std::array<uint8_t, 3>{0, 63, 0})) << "g + G";
    EXPECT_EQ(entry(vga, 0x2A), (std::array<uint8_t, 3>{21, 42, 21})) << "r + b + G";

    const auto font = romFont8x16();
    const uint8_t* plane2 = vga.plane(2);
    // A glyph has 16 bytes in the ROM font but a 32-byte slot in plane 2, the rest zero: glyph 65
    // goes from byte 1040 to byte 2080.
    for (size_t glyph = 0; glyph < 256; ++glyph) {
        ASSERT_TRUE(std::equal(font.begin() + 16 * glyph, font.begin() + 16 * glyph + 16,
                               plane2 + 32 * glyph))
            << "glyph " << glyph;
        ASSERT_TRUE(std::all_of(plane2 + 32 * glyph + 16, plane2 + 32 * glyph + 32,
                                [](uint8_t b) { return b == 0; }));
    }
    EXPECT_EQ(vga.readMemory(0xA0000), 0xFF) << "graphics window unmapped";
}

TEST(VgaModeSet, BitSevenKeepsMemoryAndUnknownModesChangeNothing) {
    Vga vga;
    vga.setMode(0x13);
    vga.writeMemory(0xA0000 + 100, 42);
    // 93h is mode 13h with bit 7 set.
    vga.setMode(0x93);
    EXPECT_EQ(vga.readMemory(0xA0000 + 100), 42);

    // Red of entry 3 is 0 in the default palette, so a reload by the unknown mode would wipe out
    // this 9.
    vga.writePort(0x3C8, 3);
    vga.writePort(0x3C9, 9);
    vga.setMode(0x12);
    EXPECT_EQ(vga.mode(), 0x13);
    EXPECT_EQ(vga.readMemory(0xA0000 + 100), 42);
    EXPECT_EQ(entry(vga, 3)[0], 9);
}

}  // namespace
}  // namespace pc
