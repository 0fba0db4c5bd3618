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
    // Ports 3C7h (reading) and 3C8h (writing): the entry the data port goes
    // to next, from its red component.
    void setDacIndex(bool reading, uint8_t entry) {
        (reading ? dacReadIndex_ : dacWriteIndex_) = entry;
        dacComponent_ = 0;
        dacReading_ = reading;
    }
    // Port 3C9h: the DAC keeps 6 bits a component; the index moves on after
    // blue (and after entry 255 comes entry 0).
    void writeDacData(uint8_t value) {
        dac_[3 * dacWriteIndex_ + dacComponent_] = static_cast<uint16_t>(value & 0x3F);
        ++colourGeneration_;
        if (++dacComponent_ == 3) {
            dacComponent_ = 0;
            dacWriteIndex_ = (dacWriteIndex_ + 1) & 0xFF;
        }
    }
    uint8_t readDacData() {
        const uint8_t value = static_cast<uint8_t>(dac_[3 * dacReadIndex_ + dacComponent_]);
        if (++dacComponent_ == 3) {
            dacComponent_ = 0;
            dacReadIndex_ = (dacReadIndex_ + 1) & 0xFF;
        }
        return value;
    }
    // A string of data port accesses, as that many single ones: whole
    // entries at a time while the component counter stands on red.
    void writeDacString(const uint8_t* source, size_t count) {
        ++colourGeneration_;
        for (; count >= 3 && dacComponent_ == 0; count -= 3, source += 3) {
            uint16_t* entry = &dac_[3 * dacWriteIndex_];
            entry[0] = static_cast<uint16_t>(source[0] & 0x3F);
            entry[1] = static_cast<uint16_t>(source[1] & 0x3F);
            entry[2] = static_cast<uint16_t>(source[2] & 0x3F);
            dacWriteIndex_ = (dacWriteIndex_ + 1) & 0xFF;
        }
        for (; count > 0; --count) writeDacData(*source++);
    }
    void readDacString(uint8_t* destination, size_t count) {
        for (; count >= 3 && dacComponent_ == 0; count -= 3, destination += 3) {
            const uint16_t* entry = &dac_[3 * dacReadIndex_];
            destination[0] = static_cast<uint8_t>(entry[0]);
            destination[1] = static_cast<uint8_t>(entry[1]);
            destination[2] = static_cast<uint8_t>(entry[2]);
            dacReadIndex_ = (dacReadIndex_ + 1) & 0xFF;
        }
        for (; count > 0; --count) *destination++ = readDacData();
    }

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
    // A copy of the DAC's 768 levels.
    std::array<uint8_t, 768> dac() const;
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
    bool chain4AtA000() const {
        return (sequencer_[4] & 0x08) != 0 && ((graphics_[6] >> 2) & 3) <= 1;
    }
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
    void setDac(const std::array<uint8_t, 768>& levels);

    uint8_t mode_ = 0x03;
    // Video memory: 4 planes x 64 KB, interleaved: plane p, offset o at 4*o+p.
    // Chain-4 maps processor byte a to plane a&3 offset a>>2, i.e. to index a,
    // so the mode 13h screen is linear here.
    std::array<uint8_t, 4 * 65536> memory_{};
    mutable std::array<uint8_t, 65536> planeCopy_{};
    // The DAC's levels and indices are kept wider than a byte: a store to a
    // byte may alias anything, and these are written on every cycling step,
    // so the compiler would reload the whole timeline around each.
    std::array<uint16_t, 768> dac_{};
    unsigned dacWriteIndex_ = 0, dacReadIndex_ = 0, dacComponent_ = 0;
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
