/*
 * Drives the Vga through its ports and checks the state it keeps between accesses. The DAC has
 * separate read and write indices but one component counter, the indexed register sets remember
 * their index, and the attribute controller takes index and data in turn through one port. Each
 * test builds its own Vga, so no index or counter carries over.
 */
#include <gtest/gtest.h>

#include "pc/vga.h"

namespace pc {
namespace {

uint8_t dacAt(const Vga& vga, int entry, int component) { return vga.dac()[3 * entry + component]; }

// Nine bytes fill entries 254, 255 and 0. Only the low six bits stay: FFh gives 3Fh, 40h gives 0,
// 81h gives 1 and C4h gives 4.
TEST(VgaDac, WritesKeepSixBitsAndWrapAfterEntry255) {
    Vga vga;
    vga.writePort(0x3C8, 254);
    const uint8_t bytes[9] = {0xFF, 0x40, 0x81, 1, 2, 3, 0xC4, 5, 6};
    for (uint8_t b : bytes) vga.writePort(0x3C9, b);
    EXPECT_EQ(dacAt(vga, 254, 0), 0x3F);
    EXPECT_EQ(dacAt(vga, 254, 1), 0x00);
    EXPECT_EQ(dacAt(vga, 254, 2), 0x01);
    EXPECT_EQ(dacAt(vga, 255, 2), 3);
    EXPECT_EQ(dacAt(vga, 0, 0), 4);
    EXPECT_EQ(dacAt(vga, 0, 2), 6);
    EXPECT_EQ(vga.readPort(0x3C8), 1) << "write index moves on after blue";
}

TEST(VgaDac, ReadAndWriteIndicesAreSeparate) {
    Vga vga;
    vga.writePort(0x3C8, 255);
    for (uint8_t b : {uint8_t{10}, uint8_t{20}, uint8_t{30}}) vga.writePort(0x3C9, b);
    vga.writePort(0x3C8, 0);
    for (uint8_t b : {uint8_t{40}, uint8_t{50}, uint8_t{60}}) vga.writePort(0x3C9, b);

    vga.writePort(0x3C7, 255);
    EXPECT_EQ(vga.readPort(0x3C7), 3) << "DAC state after a read-index set";
    // A write-index set between reads restarts the component counter but
    // leaves the read index where it was.
    EXPECT_EQ(vga.readPort(0x3C9), 10);
    vga.writePort(0x3C8, 7);
    EXPECT_EQ(vga.readPort(0x3C7), 0) << "DAC state after a write-index set";
    // Red again, because the counter restarted while the read index stayed at 255. Without the
    // restart this read would give 20.
    EXPECT_EQ(vga.readPort(0x3C9), 10);
    EXPECT_EQ(vga.readPort(0x3C9), 20);
    EXPECT_EQ(vga.readPort(0x3C9), 30);
    EXPECT_EQ(vga.readPort(0x3C9), 40) << "reads wrap from 255 to 0";
    EXPECT_EQ(vga.readPort(0x3C8), 7);
}

TEST(VgaDac, IndexWriteRestartsComponentCounter) {
    Vga vga;
    vga.writePort(0x3C8, 9);
    vga.writePort(0x3C9, 11);
    vga.writePort(0x3C9, 12);  // green of entry 9, then the index is set again
    vga.writePort(0x3C8, 9);
    vga.writePort(0x3C9, 33);
    EXPECT_EQ(dacAt(vga, 9, 0), 33);
    // The 12 is there although blue never followed, so each component is stored as it arrives, not
    // once the entry is complete.
    EXPECT_EQ(dacAt(vga, 9, 1), 12);
    EXPECT_EQ(vga.readPort(0x3C6), 0xFF) << "pel mask";
}

TEST(VgaRegisters, IndexedDataPortsReadBack) {
    Vga vga;
    vga.writePort(0x3C4, 0x01);
    const uint8_t clocking = vga.readPort(0x3C5);
    vga.writePort(0x3C5, clocking | 0x20);
    EXPECT_TRUE(vga.screenOff());
    EXPECT_EQ(vga.readPort(0x3C4), 0x01) << "the sequencer index stays";
    EXPECT_EQ(vga.readPort(0x3C5), clocking | 0x20);

    vga.writePort(0x3CE, 0x05);
    vga.writePort(0x3CF, 0x40);
    EXPECT_EQ(vga.readPort(0x3CF), 0x40);
    EXPECT_EQ(vga.graphicsController(5), 0x40);

    vga.writePort(0x3D4, 0x0A);
    vga.writePort(0x3D5, 0x06);
    EXPECT_EQ(vga.readPort(0x3D5), 0x06);
    EXPECT_EQ(vga.crtc(0x0A), 0x06);

    vga.writePort(0x3CE, 0x0C);  // no such register: ignored, reads FFh
    vga.writePort(0x3CF, 0x12);
    EXPECT_EQ(vga.readPort(0x3CF), 0xFF);
    EXPECT_EQ(vga.readPort(0x3B0), 0xFF) << "ports nothing answers";
}

// Port 3C0h takes an index and a data byte alternately, and reading input status 1 makes the next
// write an index. After that reset 30h selects register 10h with bit 5 set, so 0Bh lands there and
// register 2 keeps its 02h.
TEST(VgaRegisters, AttributeFlipFlopResetByInputStatus1) {
    Vga vga;
    vga.readInputStatus1(false);
    vga.writePort(0x3C0, 0x21);  // index 1, palette address source kept on
    vga.writePort(0x3C0, 0x3A);
    EXPECT_EQ(vga.attributeController(1), 0x3A);
    EXPECT_EQ(vga.readPort(0x3C1), 0x3A);

    vga.writePort(0x3C0, 0x22);  // index 2, then the flip-flop is reset
    vga.readInputStatus1(false);
    vga.writePort(0x3C0, 0x30);  // an index write again, not data
    vga.writePort(0x3C0, 0x0B);
    EXPECT_EQ(vga.attributeController(2), 0x02);
    EXPECT_EQ(vga.attributeController(0x10), 0x0B);
}

TEST(VgaRegisters, InputStatus1FlagsRetrace) {
    Vga vga;
    EXPECT_EQ(vga.readInputStatus1(true) & 0x08, 0x08);
    EXPECT_EQ(vga.readInputStatus1(false) & 0x08, 0x00);
}

TEST(VgaRegisters, CursorLocationAndBiosCursorAgree) {
    Vga vga;
    vga.setCursor(3, 17);
    // The location is one cell number, high byte in 0Eh and low byte in 0Fh: 3 * 80 + 17 = 257, or
    // 0101h.
    EXPECT_EQ(vga.crtc(0x0E) << 8 | vga.crtc(0x0F), 3 * 80 + 17);
    vga.writePort(0x3D4, 0x0E);
    vga.writePort(0x3D5, 0x07);
    vga.writePort(0x3D4, 0x0F);
    vga.writePort(0x3D5, 0xCF);  // 07CFh = 1999: the last cell
    EXPECT_EQ(vga.cursorRow(), 24);
    EXPECT_EQ(vga.cursorColumn(), 79);
    // Out-of-range positions are clamped, not wrapped: row 300 becomes 255 and column -4 becomes
    // 0.
    vga.setCursor(300, -4);
    EXPECT_EQ(vga.cursorRow(), 255);
    EXPECT_EQ(vga.cursorColumn(), 0);
}

}  // namespace
}  // namespace pc
