/*
 * Renders frames and compares single pixels, given as 0xRRGGBB. Bytes in display memory choose
 * colours, which pass through the attribute mapping in text mode and the pel mask in mode 13h
 * before the DAC supplies the levels. The second argument of render is the refresh count that
 * drives blinking, so a test picks a blink phase by number. Tests without a setMode call use the
 * text mode the Vga powers up in.
 */
#include <gtest/gtest.h>

#include "pc/vga.h"

namespace pc {
namespace {

uint32_t pixel(const Frame& f, int x, int y) {
    return f.pixels[static_cast<size_t>(y * f.width + x)];
}

// Setting the index restarts the component counter, so the three bytes land on red, green and blue
// whatever was written before. Levels run from 0 to 63.
void setDac(Vga& vga, uint8_t n, uint8_t r, uint8_t g, uint8_t b) {
    vga.writePort(0x3C8, n);
    vga.writePort(0x3C9, r);
    vga.writePort(0x3C9, g);
    vga.writePort(0x3C9, b);
}

void setScreenOff(Vga& vga, bool off) {
    vga.writePort(0x3C4, 0x01);
    const uint8_t v = vga.readPort(0x3C5);
    vga.writePort(0x3C5, static_cast<uint8_t>(off ? v | 0x20 : v & ~0x20));
}

// The status read makes the next write to 3C0h an index. The 20h bit keeps the palette address
// source on; without it the screen would show overscan instead of the picture.
void setAttribute(Vga& vga, uint8_t index, uint8_t value) {
    vga.readInputStatus1(false);
    vga.writePort(0x3C0, static_cast<uint8_t>(0x20 | index));
    vga.writePort(0x3C0, value);
}

// Replaces a whole glyph with one lit row, through the font-plane register
// list and back, so that the test does not depend on the ROM font's shapes.
void setGlyph(Vga& vga, uint8_t character, int row, uint8_t dots) {
    // The first two pairs go to the sequencer and open plane 2 alone for sequential writes. The
    // other three go to the graphics controller, move the window to A0000h and select plane 2 for
    // reading.
    const uint8_t toFont[10] = {0x02, 0x04, 0x04, 0x07, 0x05, 0x00, 0x06, 0x04, 0x04, 0x02};
    const uint8_t toText[10] = {0x02, 0x03, 0x04, 0x03, 0x05, 0x10, 0x06, 0x0E, 0x04, 0x00};
    auto write = [&](const uint8_t* list) {
        for (int pair = 0; pair < 5; ++pair) {
            const uint16_t port = pair < 2 ? 0x3C4 : 0x3CE;
            vga.writePort(port, list[2 * pair]);
            vga.writePort(static_cast<uint16_t>(port + 1), list[2 * pair + 1]);
        }
    };
    write(toFont);
    // Clears the whole 32-byte slot apart from the one row. Row 3 of character C4h lies at 32 *
    // 196 + 3 = 6275.
    for (int r = 0; r < 32; ++r)
        vga.writeMemory(static_cast<uint32_t>(0xA0000 + 32 * character + r), r == row ? dots : 0);
    write(toText);
}

TEST(VgaScanOut, Mode13hPixelsThroughTheDac) {
    Vga vga;
    vga.setMode(0x13);
    // Widened to eight bits, 63 gives 252 | 3 = FFh, 32 gives 128 | 2 = 82h and 1 gives 04h.
    setDac(vga, 5, 63, 32, 1);
    setDac(vga, 200, 0, 10, 62);
    vga.writeMemory(0xA0000 + 320 * 20 + 10, 5);
    vga.writeMemory(0xA0000 + 320 * 199 + 319, 200);
    Frame f;
    vga.render(f, 0);
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 200);
    ASSERT_EQ(f.pixels.size(), 64000u);
    EXPECT_EQ(pixel(f, 10, 20), 0xFF8204u) << "6-bit levels widen as (v << 2) | (v >> 4)";
    EXPECT_EQ(pixel(f, 319, 199), 0x0028FBu);
    EXPECT_EQ(pixel(f, 11, 20), 0x000000u);

    // The pel mask selects the DAC entry: 15h & 0Fh shows entry 5.
    vga.writeMemory(0xA0000, 0x15);
    vga.writePort(0x3C6, 0x0F);
    vga.render(f, 0);
    EXPECT_EQ(pixel(f, 0, 0), 0xFF8204u);
    vga.writePort(0x3C6, 0xFF);

    // A DAC change shows on the next frame without touching memory.
    setDac(vga, 5, 1, 2, 3);
    vga.render(f, 1);
    EXPECT_EQ(pixel(f, 10, 20), 0x04080Cu);
}

TEST(VgaScanOut, ScreenOffIsBlackUntilAModeSet) {
    for (uint8_t mode : {uint8_t{0x13}, uint8_t{0x03}}) {
        SCOPED_TRACE(mode);
        Vga vga;
        vga.setMode(mode);
        setDac(vga, 0, 63, 63, 63);  // black would be hard to tell from "off"
        setScreenOff(vga, true);
        Frame f;
        vga.render(f, 0);
        EXPECT_TRUE(
            std::all_of(f.pixels.begin(), f.pixels.end(), [](uint32_t p) { return p == 0; }));

        vga.setMode(mode);
        // The mode set reloaded the DAC, so entry 0 is made white again. Pixel (5, 5) then shows
        // colour 0 in both modes: cleared memory in 13h, the background of a blank cell in 03h.
        setDac(vga, 0, 63, 63, 63);
        vga.render(f, 0);
        EXPECT_EQ(pixel(f, 5, 5), 0xFFFFFFu);
    }
}

TEST(VgaScanOut, TextNinthColumnRepeatsOnlyForBoxCharacters) {
    struct Case {
        uint8_t character;
        uint8_t dots;
        bool lineGraphics;
        bool ninthLit;
    };
    // Dot 8 is repeated only for C0h to DFh; BFh and E0h are the neighbours on either side. C0h
    // with FEh has dot 8 unlit, so its copy is unlit too, and the last case turns line graphics
    // off.
    const Case cases[] = {
        {0xC4, 0xFF, true, true},   {0xDF, 0x01, true, true},  {0xC0, 0xFE, true, false},
        {0xBF, 0xFF, true, false},  {0xE0, 0xFF, true, false}, {0x41, 0x01, true, false},
        {0xC4, 0xFF, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.character} << " dots " << int{c.dots});
        Vga vga;
        setGlyph(vga, c.character, 3, c.dots);
        if (!c.lineGraphics) setAttribute(vga, 0x10, 0x08);
        vga.setTextCell(1, 2, c.character, 0x1E);  // yellow on blue
        Frame f;
        vga.render(f, 0);
        ASSERT_EQ(f.width, 720);
        ASSERT_EQ(f.height, 400);
        const uint32_t yellow = 0xFFFF55, blue = 0x0000AA;
        const int x0 = 9 * 2, y = 16 * 1 + 3;
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pixel(f, x0 + x, y), (c.dots >> (7 - x)) & 1 ? yellow : blue) << "dot " << x;
        EXPECT_EQ(pixel(f, x0 + 8, y), c.ninthLit ? yellow : blue);
        EXPECT_EQ(pixel(f, x0, y + 1), blue) << "other glyph rows stay blank";
    }
}

TEST(VgaScanOut, TextColoursFollowAttributeMappingAndDac) {
    Vga vga;
    setGlyph(vga, 'M', 0, 0x80);
    vga.setTextCell(0, 0, 'M', 0x06);  // brown on black: DAC entry 14h
    Frame f;
    vga.render(f, 0);
    EXPECT_EQ(pixel(f, 0, 0), 0xAA5500u);
    setDac(vga, 0x14, 0, 63, 0);
    vga.render(f, 0);
    EXPECT_EQ(pixel(f, 0, 0), 0x00FF00u);
    // Remaps text colour 6 from DAC entry 14h to 3Fh, which is white, with the cell's attribute
    // unchanged.
    setAttribute(vga, 6, 0x3F);
    vga.render(f, 0);
    EXPECT_EQ(pixel(f, 0, 0), 0xFFFFFFu);
}

TEST(VgaScanOut, BlinkingAttributeAndIntensityBackground) {
    Vga vga;
    setGlyph(vga, 'B', 0, 0x80);
    vga.setTextCell(0, 0, 'B', 0x9F);  // blinking white on blue
    vga.setTextCell(0, 1, 'B', 0xF0);  // blink bit over a light-grey background
    const uint32_t white = 0xFFFFFF, blue = 0x0000AA, grey = 0xAAAAAA, black = 0;
    struct Phase {
        uint64_t refresh;
        uint32_t dot;
    };
    // Blinking characters show for 16 refreshes and hide for 16; the samples sit on both sides of
    // each change.
    for (const Phase& ph :
         {Phase{0, white}, Phase{15, white}, Phase{16, blue}, Phase{31, blue}, Phase{32, white}}) {
        Frame f;
        vga.render(f, ph.refresh);
        EXPECT_EQ(pixel(f, 0, 0), ph.dot) << "refresh " << ph.refresh;
        EXPECT_EQ(pixel(f, 1, 0), blue);
        EXPECT_EQ(pixel(f, 10, 1), grey) << "bit 7 is blink, not background intensity";
        // Pixel 9 is the first dot of the second cell. While hidden, a character takes its
        // background colour, so the black dot turns grey.
        EXPECT_EQ(pixel(f, 9, 0), ph.dot == white ? black : grey);
    }

    // With blink off, 9Fh means white on colour 9 and F0h means black on colour 15. Refresh 16
    // would hide the dot if blinking were still on.
    setAttribute(vga, 0x10, 0x04);  // blink off: bit 7 is background intensity
    Frame f;
    vga.render(f, 16);
    EXPECT_EQ(pixel(f, 0, 0), white);
    EXPECT_EQ(pixel(f, 1, 0), 0x5555FFu);
    EXPECT_EQ(pixel(f, 10, 1), white);
}

TEST(VgaScanOut, CursorOnItsScanLinesAndBlinking) {
    Vga vga;
    vga.setTextCell(2, 3, ' ', 0x1A);  // light green on blue
    vga.setCursor(2, 3);
    const uint32_t green = 0x55FF55, blue = 0x0000AA;
    const int x0 = 27, top = 32;
    Frame f;
    vga.render(f, 0);
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(pixel(f, x0 + x, top + 13), green);
        EXPECT_EQ(pixel(f, x0 + x, top + 14), green);
    }
    EXPECT_EQ(pixel(f, x0, top + 12), blue);
    EXPECT_EQ(pixel(f, x0, top + 15), blue);
    EXPECT_EQ(pixel(f, x0 - 1, top + 13), 0u) << "only the cursor's cell";

    for (uint64_t refresh : {15u, 32u}) {
        vga.render(f, refresh);
        EXPECT_EQ(pixel(f, x0, top + 13), green) << "refresh " << refresh;
    }
    for (uint64_t refresh : {16u, 31u}) {
        vga.render(f, refresh);
        EXPECT_EQ(pixel(f, x0, top + 13), blue) << "refresh " << refresh;
    }

    vga.writePort(0x3D4, 0x0A);
    vga.writePort(0x3D5, 0x20 | 13);  // cursor disabled
    vga.render(f, 0);
    EXPECT_EQ(pixel(f, x0, top + 13), blue);

    vga.writePort(0x3D5, 13);
    // Row 25 is cell 2000, one past the last. The check on row 24 shows that the cursor is not
    // pulled back onto the screen.
    vga.setCursor(25, 0);  // parked below the last row: hidden, nothing drawn
    vga.render(f, 0);
    EXPECT_EQ(pixel(f, x0, top + 13), blue);
    EXPECT_EQ(pixel(f, 0, 24 * 16 + 13), 0u);
}

TEST(VgaScanOut, PaletteAddressSourceClearShowsOverscan) {
    Vga vga;
    vga.setMode(0x13);
    vga.writeMemory(0xA0000, 9);
    vga.readInputStatus1(false);
    vga.writePort(0x3C0, 0x00);  // index 0 with the palette address source off
    Frame f;
    vga.render(f, 0);
    EXPECT_EQ(pixel(f, 0, 0), 0u);
    // The flip-flop expects data after the index write above, so this 00h goes into palette
    // register 0. Only the next write is an index again and can set bit 5.
    vga.writePort(0x3C0, 0x00);  // data write; flip-flop back at index
    vga.writePort(0x3C0, 0x20);
    vga.render(f, 0);
    EXPECT_EQ(pixel(f, 0, 0), 0x5555FFu);
}

}  // namespace
}  // namespace pc
