// What the video BIOS loads on a mode set: the register tables of modes 03h
// and 13h, the default palettes and attribute mapping, the text font, and the
// cleared screen.
#include <algorithm>

#include "pc/rom_fonts.h"
#include "pc/vga.h"

namespace pc {

namespace {

struct ModeRegisters {
    uint8_t misc;
    std::array<uint8_t, 5> sequencer;
    std::array<uint8_t, 9> graphics;
    std::array<uint8_t, 21> attribute;
    std::array<uint8_t, 25> crtc;
};

// Colour text: the standard text addressing (odd/even, planes 0 and 1,
// window B800h 32K), 9-dot cells of 16 lines, cursor on lines 13-14, blink on.
constexpr ModeRegisters kText = {
    0x67,
    {0x03, 0x00, 0x03, 0x00, 0x03},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
     0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00},
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
};

// 320 x 200 in 256 colours: chain-4, window A0000h 64K, double-scanned lines.
constexpr ModeRegisters kGraphics = {
    0x63,
    {0x03, 0x01, 0x0F, 0x00, 0x0E},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
     0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
};

// The 64 EGA colours: entry bits 0-2 blue, green, red at 2/3 intensity, bits
// 3-5 the same at 1/3.
std::array<uint8_t, 768> textPalette() {
    std::array<uint8_t, 768> dac{};
    for (int i = 0; i < 64; ++i) {
        for (int c = 0; c < 3; ++c) {
            const int bit = 2 - c;  // red is bit 2 (and 5), blue bit 0 (and 3)
            const int level = ((i >> bit) & 1) * 42 + ((i >> (bit + 3)) & 1) * 21;
            dac[3 * i + c] = static_cast<uint8_t>(level);
        }
    }
    return dac;
}

// The VGA BIOS's default 256-colour palette: the 16 EGA colours, 16 greys,
// 9 hue wheels of 24 entries (3 intensities x 3 saturations), then 8 black.
std::array<uint8_t, 768> graphicsPalette() {
    static constexpr uint8_t kEga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                            {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                            {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                            {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    static constexpr uint8_t kGreys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                           28, 32, 36, 40, 45, 50, 56, 63};
    // Per wheel, the five levels from the lowest to the full one.
    static constexpr uint8_t kWheels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    std::array<uint8_t, 768> dac{};
    size_t n = 0;
    auto put = [&](uint8_t r, uint8_t g, uint8_t b) {
        dac[n++] = r;
        dac[n++] = g;
        dac[n++] = b;
    };
    for (const auto& c : kEga) put(c[0], c[1], c[2]);
    for (uint8_t g : kGreys) put(g, g, g);
    for (const auto& v : kWheels) {
        // Blue -> magenta -> red -> yellow -> green -> cyan, back towards blue:
        // one component rises or falls a step at a time.
        for (int i = 0; i < 4; ++i) put(v[i], v[0], v[4]);
        for (int i = 4; i > 0; --i) put(v[4], v[0], v[i]);
        for (int i = 0; i < 4; ++i) put(v[4], v[i], v[0]);
        for (int i = 4; i > 0; --i) put(v[i], v[4], v[0]);
        for (int i = 0; i < 4; ++i) put(v[0], v[4], v[i]);
        for (int i = 4; i > 0; --i) put(v[0], v[i], v[4]);
    }
    return dac;  // the last 8 entries stay black
}

void loadRegisters(const ModeRegisters& m, uint8_t& misc, std::array<uint8_t, 8>& sequencer,
                   std::array<uint8_t, 9>& graphics, std::array<uint8_t, 21>& attribute,
                   std::array<uint8_t, 25>& crtc) {
    misc = m.misc;
    std::copy(m.sequencer.begin(), m.sequencer.end(), sequencer.begin());
    std::fill(sequencer.begin() + 5, sequencer.end(), uint8_t{0});
    graphics = m.graphics;
    attribute = m.attribute;
    crtc = m.crtc;
}

}  // namespace

void Vga::setMode(uint8_t mode) {
    // Bit 7 asks the BIOS to keep video memory as it is.
    const bool clearMemory = (mode & 0x80) == 0;
    switch (mode & 0x7F) {
        case 0x13:
            loadGraphicsMode(clearMemory);
            break;
        case 0x03:
            loadTextMode(clearMemory);
            break;
        default:
            return;  // a mode this adapter model does not offer: nothing changes
    }
    mode_ = mode & 0x7F;
    ++colourGeneration_;
    // The BIOS leaves every index register, the DAC and the attribute
    // flip-flop in a known state, with the palette address source set.
    sequencerIndex_ = 0;
    graphicsIndex_ = 0;
    crtcIndex_ = 0;
    attributeIndex_ = 0x20;
    attributeFlipFlop_ = false;
    dacWriteIndex_ = dacReadIndex_ = dacComponent_ = 0;
    dacReading_ = false;
    pelMask_ = 0xFF;
}

void Vga::loadGraphicsMode(bool clearMemory) {
    loadRegisters(kGraphics, miscOutput_, sequencer_, graphics_, attribute_, crtc_);
    setDac(graphicsPalette());
    if (clearMemory) memory_.fill(0);
    cursorRow_ = cursorColumn_ = 0;
}

void Vga::loadTextMode(bool clearMemory) {
    loadRegisters(kText, miscOutput_, sequencer_, graphics_, attribute_, crtc_);
    setDac(textPalette());
    if (clearMemory) {
        memory_.fill(0);
        // Blanks in light grey over the whole 32K window, 16,384 cells.
        for (size_t offset = 0; offset < 0x8000; offset += 2) {
            memory_[4 * offset] = 0x20;
            memory_[4 * offset + 1] = 0x07;
        }
    }
    // The 8 x 16 font into plane 2, 32 bytes a glyph; rows 16-31 stay blank.
    const std::span<const uint8_t> font = romFont8x16();
    for (size_t glyph = 0; glyph < 256; ++glyph) {
        for (size_t row = 0; row < 32; ++row) {
            const size_t source = 16 * glyph + row;
            memory_[4 * (32 * glyph + row) + 2] =
                row < 16 && source < font.size() ? font[source] : 0;
        }
    }
    setCursor(0, 0);
}

}  // namespace pc
