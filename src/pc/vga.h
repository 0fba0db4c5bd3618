// The VGA adapter: DAC, sequencer, graphics controller, attribute mapping and
// four planes of video memory decoded through the registers. It knows nothing
// of time: the timeline tells it whether the display is in vertical retrace,
// and the scan-out (scanout.h) reads its state line by line.
//
// What is modelled is what DOS-era programs of this kind use: write mode 0
// only (the byte goes unchanged to every plane Map Mask enables: no
// set/reset, rotation, logic operations, bit mask or latches), read mode 0,
// no start address, panning or split screen, and a fixed 720 x 400 text or
// 320 x 200 graphics raster whatever the timing registers hold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/frame.h"

namespace pc {

class Vga {
   public:
    Vga();

    // What the BIOS mode set loads: mode 13h (cleared screen, default
    // 256-colour palette, chain-4) or mode 03h (80 x 25 colour text, the
    // standard 8 x 16 font in plane 2, default text palette and registers,
    // cleared screen with attribute 07h, cursor at 0,0). Display on. With bit
    // 7 of the mode set, video memory is kept; other modes change nothing.
    void setMode(uint8_t mode);
    uint8_t mode() const { return mode_; }

    // Ports 3C0h to 3CFh and 3D4h/3D5h; other ports read FFh. Input Status 1
    // (3DAh) takes the retrace state from the caller, and resets the
    // attribute controller's flip-flop.
    void writePort(uint16_t port, uint8_t value);
    uint8_t readPort(uint16_t port);
    uint8_t readInputStatus1(bool inRetrace);

    // Processor access to the memory windows, by linear address A0000h to
    // BFFFFh, decoded through Miscellaneous, Memory Mode, Map Mask, Graphics
    // Mode and Read Map Select. Addresses outside the mapped window read FFh
    // and ignore writes.
    uint8_t readMemory(uint32_t linear);
    void writeMemory(uint32_t linear, uint8_t value);
    void readBlock(uint32_t linear, uint8_t* destination, size_t count);
    void writeBlock(uint32_t linear, const uint8_t* source, size_t count);

    // Text cursor (row, column), as the BIOS keeps it (each clamped to 0-255;
    // off the screen it is not shown). It sets the CRTC cursor location, and
    // writes to that location move it.
    void setCursor(int row, int column);
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }

    // The text screen's character and attribute of a cell (row 0-24, col 0-79)
    // straight from planes 0 and 1.
    uint8_t textCharacter(int row, int column) const;
    uint8_t textAttribute(int row, int column) const;
    void setTextCell(int row, int column, uint8_t character, uint8_t attribute);

    // The whole display as the current state shows it (every line drawn from
    // the state now): 320 x 200 in mode 13h, 720 x 400 in text mode. The
    // number of the refresh drives the blinking (see ScanOut).
    void render(Frame& out, uint64_t refreshCount) const;

    // Raw state, for tests and the model.
    const std::array<uint8_t, 768>& dac() const { return dac_; }
    uint8_t sequencer(uint8_t index) const { return sequencer_[index & 7]; }
    uint8_t graphicsController(uint8_t index) const { return graphics_[index % 9]; }
    uint8_t attributeController(uint8_t index) const { return attribute_[index % 21]; }
    uint8_t crtc(uint8_t index) const { return crtc_[index % 25]; }
    uint8_t miscOutput() const { return miscOutput_; }
    uint8_t pelMask() const { return pelMask_; }
    // 65,536 bytes of plane n (n taken modulo 4). Memory is stored interleaved,
    // so this is a copy gathered at the call, valid until the next call.
    const uint8_t* plane(int n) const;
    bool screenOff() const { return (sequencer_[1] & 0x20) != 0; }
    // With the attribute controller's palette address source clear, the
    // display shows only the overscan colour.
    bool paletteSourceOn() const { return (attributeIndex_ & 0x20) != 0; }
    // Processor writes go to the mode 13h screen linearly: chain-4 at
    // A0000h, byte A0000h + n being pixel n.
    bool chain4AtA000() const { return (sequencer_[4] & 0x08) != 0 && ((graphics_[6] >> 2) & 3) <= 1; }
    // The four planes as stored (see memory_).
    const uint8_t* videoMemory() const { return memory_.data(); }
    // Changes whenever anything that decides the colours shown may have
    // changed: the DAC, the pel mask, the attribute and sequencer registers,
    // a mode set.
    uint64_t colourGeneration() const { return colourGeneration_; }

   private:
    // How processor accesses are routed, from the current register values.
    struct Decoded;
    Decoded decode() const;
    void writePlanes(uint32_t offset, uint8_t value, uint8_t planeMask);
    void writeAttribute(uint8_t value);
    void writeCrtc(uint8_t value);
    void loadTextMode(bool clearMemory);
    void loadGraphicsMode(bool clearMemory);

    uint8_t mode_ = 0x03;
    // Video memory: 4 planes x 64 KB, interleaved: plane p, offset o at 4*o+p.
    // Chain-4 maps processor byte a to plane a&3 offset a>>2, i.e. to index a,
    // so the mode 13h screen is linear here.
    std::array<uint8_t, 4 * 65536> memory_{};
    mutable std::array<uint8_t, 65536> planeCopy_{};
    std::array<uint8_t, 768> dac_{};
    uint8_t dacWriteIndex_ = 0, dacReadIndex_ = 0, dacComponent_ = 0;
    bool dacReading_ = false;
    uint8_t pelMask_ = 0xFF;
    std::array<uint8_t, 8> sequencer_{};
    uint8_t sequencerIndex_ = 0;
    std::array<uint8_t, 9> graphics_{};
    uint8_t graphicsIndex_ = 0;
    std::array<uint8_t, 21> attribute_{};
    uint8_t attributeIndex_ = 0;      // bits 0-4 the register, bit 5 palette address source
    bool attributeFlipFlop_ = false;  // false: the next 3C0h write is an index
    std::array<uint8_t, 25> crtc_{};
    uint8_t crtcIndex_ = 0;
    uint8_t miscOutput_ = 0x67;
    int cursorRow_ = 0, cursorColumn_ = 0;
    uint64_t colourGeneration_ = 0;
};

}  // namespace pc
