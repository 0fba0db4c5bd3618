#include <gtest/gtest.h>

#include <vector>

#include "pc/vga.h"

namespace pc {
namespace {

// The register lists the player writes to reach the font plane and to return
// to colour text addressing: (index, value) pairs, two for the sequencer and
// three for the graphics controller.
constexpr uint8_t kFontPlaneAccess[10] = {0x02, 0x04, 0x04, 0x07, 0x05,
                                          0x00, 0x06, 0x04, 0x04, 0x02};
constexpr uint8_t kTextAddressing[10] = {0x02, 0x03, 0x04, 0x03, 0x05,
                                         0x10, 0x06, 0x0E, 0x04, 0x00};

void writeList(Vga& vga, const uint8_t (&list)[10]) {
    for (int pair = 0; pair < 5; ++pair) {
        const uint16_t port = pair < 2 ? 0x3C4 : 0x3CE;
        vga.writePort(port, list[2 * pair]);
        vga.writePort(static_cast<uint16_t>(port + 1), list[2 * pair + 1]);
    }
}

TEST(VgaMemory, Chain4SpreadsBytesOverThePlanes) {
    Vga vga;
    vga.setMode(0x13);
    vga.writeMemory(0xA0000 + 4 * 1000 + 2, 0x5A);
    vga.writeMemory(0xA0000 + 4 * 1000 + 3, 0xA5);
    EXPECT_EQ(vga.plane(2)[1000], 0x5A);
    EXPECT_EQ(vga.plane(3)[1000], 0xA5);
    EXPECT_EQ(vga.plane(0)[1000], 0x00);
    EXPECT_EQ(vga.readMemory(0xA0000 + 4002), 0x5A);

    // Map Mask still gates chain-4 writes, single bytes and blocks alike.
    vga.writePort(0x3C4, 0x02);
    vga.writePort(0x3C5, 0x01);
    const uint8_t four[4] = {1, 2, 3, 4};
    vga.writeBlock(0xA0000 + 8, four, 4);
    EXPECT_EQ(vga.readMemory(0xA0000 + 8), 1);
    EXPECT_EQ(vga.readMemory(0xA0000 + 9), 0);
}

TEST(VgaMemory, BlockCopiesMatchByteAccessAndStopAtTheWindow) {
    Vga vga;
    vga.setMode(0x13);
    std::vector<uint8_t> band(11152);
    for (size_t i = 0; i < band.size(); ++i) band[i] = static_cast<uint8_t>(i * 7 + 3);
    vga.writeBlock(0xA0000 + 320 * 165, band.data(), band.size());
    for (size_t i : {size_t{0}, size_t{1}, size_t{4321}, band.size() - 1})
        EXPECT_EQ(vga.readMemory(static_cast<uint32_t>(0xA0000 + 320 * 165 + i)), band[i]);

    std::vector<uint8_t> back(band.size());
    vga.readBlock(0xA0000 + 320 * 165, back.data(), back.size());
    EXPECT_EQ(back, band);

    // A block running past the 64K window: the bytes inside land, the rest
    // is dropped and reads as FFh.
    const uint8_t tail[4] = {9, 8, 7, 6};
    vga.writeBlock(0xAFFFE, tail, 4);
    uint8_t got[4] = {};
    vga.readBlock(0xAFFFE, got, 4);
    EXPECT_EQ(got[0], 9);
    EXPECT_EQ(got[1], 8);
    EXPECT_EQ(got[2], 0xFF);
    EXPECT_EQ(got[3], 0xFF);
    EXPECT_EQ(vga.plane(0)[0], 0) << "nothing wrapped to the start";
}

TEST(VgaMemory, OddEvenTextAddressing) {
    Vga vga;  // powers up in text mode
    const uint32_t cell = 0xB8000 + 2 * (80 * 2 + 5);
    vga.writeMemory(cell, 'A');
    vga.writeMemory(cell + 1, 0x1E);
    EXPECT_EQ(vga.textCharacter(2, 5), 'A');
    EXPECT_EQ(vga.textAttribute(2, 5), 0x1E);
    EXPECT_EQ(vga.plane(0)[2 * (80 * 2 + 5)], 'A');
    EXPECT_EQ(vga.plane(1)[2 * (80 * 2 + 5)], 0x1E);
    EXPECT_EQ(vga.readMemory(cell), 'A');
    EXPECT_EQ(vga.readMemory(cell + 1), 0x1E);

    vga.setTextCell(0, 79, 0xB3, 0x4F);
    EXPECT_EQ(vga.readMemory(0xB8000 + 158), 0xB3);
    EXPECT_EQ(vga.readMemory(0xB8000 + 159), 0x4F);

    // The graphics window is not mapped, and the font plane is not reached.
    const uint8_t glyphByte = vga.plane(2)[cell - 0xB8000];
    EXPECT_EQ(vga.readMemory(0xA0000), 0xFF);
    vga.writeMemory(0xA0000, 0x77);
    EXPECT_EQ(vga.plane(2)[0], 0x00);
    EXPECT_EQ(vga.plane(2)[cell - 0xB8000], glyphByte);
    EXPECT_EQ(vga.readMemory(0xC0000), 0xFF);
}

TEST(VgaMemory, OddEvenPairsPlanesZeroTwoAndOneThree) {
    Vga vga;
    vga.setMode(0x13);
    // Odd/even addressing with every plane enabled: even bytes reach planes
    // 0 and 2, odd bytes 1 and 3; Read Map Select bit 1 picks the pair read.
    struct Register {
        uint16_t port;
        uint8_t index, value;
    };
    for (const Register& r : {Register{0x3C4, 0x02, 0x0F}, Register{0x3C4, 0x04, 0x02},
                              Register{0x3CE, 0x05, 0x10}, Register{0x3CE, 0x06, 0x0C}}) {
        vga.writePort(r.port, r.index);
        vga.writePort(static_cast<uint16_t>(r.port + 1), r.value);
    }
    vga.writeMemory(0xB8000 + 40, 0x11);
    vga.writeMemory(0xB8000 + 41, 0x22);
    EXPECT_EQ(vga.plane(0)[40], 0x11);
    EXPECT_EQ(vga.plane(2)[40], 0x11);
    EXPECT_EQ(vga.plane(1)[40], 0x22);
    EXPECT_EQ(vga.plane(3)[40], 0x22);
    EXPECT_EQ(vga.plane(0)[41], 0x00);
    vga.writePort(0x3CE, 0x04);
    vga.writePort(0x3CF, 0x02);
    vga.writeMemory(0xB8000 + 40, 0x33);  // planes 0 and 2 again
    vga.writePort(0x3C4, 0x02);
    vga.writePort(0x3C5, 0x01);
    vga.writeMemory(0xB8000 + 40, 0x44);  // plane 0 only
    EXPECT_EQ(vga.readMemory(0xB8000 + 40), 0x33) << "plane 2";
    EXPECT_EQ(vga.readMemory(0xB8000 + 41), 0x22) << "plane 3";
}

TEST(VgaMemory, FontPlaneListThenTextListRoundTrip) {
    Vga vga;
    vga.setTextCell(0, 0, 'Q', 0x07);
    std::vector<uint8_t> font(8192);
    for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<uint8_t>(i ^ (i >> 5));

    writeList(vga, kFontPlaneAccess);
    for (size_t i = 0; i < font.size(); ++i)
        vga.writeMemory(static_cast<uint32_t>(0xA0000 + i), font[i]);
    writeList(vga, kTextAddressing);
    const uint8_t* plane2 = vga.plane(2);
    EXPECT_TRUE(std::equal(font.begin(), font.end(), plane2)) << "glyph n at 32n of plane 2";
    EXPECT_EQ(vga.textCharacter(0, 0), 'Q') << "planes 0 and 1 untouched";

    // Copy out and write the same bytes back, as the text effects do.
    writeList(vga, kFontPlaneAccess);
    std::vector<uint8_t> copy(8192);
    for (size_t i = 0; i < copy.size(); ++i)
        copy[i] = vga.readMemory(static_cast<uint32_t>(0xA0000 + i));
    writeList(vga, kTextAddressing);
    writeList(vga, kFontPlaneAccess);
    for (size_t i = 0; i < copy.size(); ++i)
        vga.writeMemory(static_cast<uint32_t>(0xA0000 + i), copy[i]);
    writeList(vga, kTextAddressing);
    EXPECT_EQ(copy, font);
    plane2 = vga.plane(2);
    EXPECT_TRUE(std::equal(font.begin(), font.end(), plane2));

    // Text addressing is back: B800 reaches the cells, A000 is unmapped.
    EXPECT_EQ(vga.readMemory(0xA0000), 0xFF);
    vga.writeMemory(0xB8000, 'R');
    EXPECT_EQ(vga.textCharacter(0, 0), 'R');
    EXPECT_EQ(vga.plane(2)[0], font[0]);
    EXPECT_EQ(vga.sequencer(2), 0x03);
    EXPECT_EQ(vga.sequencer(4), 0x03);
    EXPECT_EQ(vga.graphicsController(5), 0x10);
    EXPECT_EQ(vga.graphicsController(6), 0x0E);
    EXPECT_EQ(vga.graphicsController(4), 0x00);
}

TEST(VgaMemory, WindowSelectAndSequentialPlanes) {
    struct Case {
        uint8_t misc;
        uint32_t mapped, unmapped;
    };
    const Case cases[] = {
        {0x00, 0xBFFFF, 0xC0000},  // A0000h, 128K
        {0x04, 0xAFFFF, 0xB0000},  // A0000h, 64K
        {0x08, 0xB7FFF, 0xB8000},  // B0000h, 32K
        {0x0C, 0xBFFFF, 0xB7FFF},  // B8000h, 32K
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.misc);
        Vga vga;
        vga.setMode(0x13);  // all planes cleared
        vga.writePort(0x3C4, 0x04);
        vga.writePort(0x3C5, 0x06);  // sequential, chain-4 off
        vga.writePort(0x3C4, 0x02);
        vga.writePort(0x3C5, 0x05);  // planes 0 and 2
        vga.writePort(0x3CE, 0x05);
        vga.writePort(0x3CF, 0x00);
        vga.writePort(0x3CE, 0x06);
        vga.writePort(0x3CF, c.misc);
        vga.writeMemory(c.mapped, 0x66);
        vga.writeMemory(c.unmapped, 0x99);
        const uint32_t offset = (c.mapped - (c.misc == 0x08   ? 0xB0000
                                             : c.misc == 0x0C ? 0xB8000
                                                              : 0xA0000)) &
                                0xFFFF;
        EXPECT_EQ(vga.plane(0)[offset], 0x66);
        EXPECT_EQ(vga.plane(1)[offset], 0x00) << "plane 1 is masked off";
        EXPECT_EQ(vga.plane(2)[offset], 0x66);
        for (uint8_t readMap = 0; readMap < 3; ++readMap) {
            vga.writePort(0x3CE, 0x04);
            vga.writePort(0x3CF, readMap);
            EXPECT_EQ(vga.readMemory(c.mapped), readMap == 1 ? 0x00 : 0x66);
        }
        EXPECT_EQ(vga.readMemory(c.unmapped), 0xFF);
    }
}

}  // namespace
}  // namespace pc
