// The VGA's port interface: DAC, sequencer, graphics controller, attribute
// controller, CRTC and the status registers.
#include <algorithm>

#include "pc/vga.h"

namespace pc {

namespace {
constexpr uint8_t kAttributeCount = 21;
constexpr uint8_t kGraphicsCount = 9;
constexpr uint8_t kCrtcCount = 25;
constexpr int kColumns = 80;
}  // namespace

Vga::Vga() { setMode(0x03); }

std::array<uint8_t, 768> Vga::dac() const {
    std::array<uint8_t, 768> levels;
    std::copy(dac_.begin(), dac_.end(), levels.begin());
    return levels;
}

void Vga::setDac(const std::array<uint8_t, 768>& levels) { std::copy(levels.begin(), levels.end(), dac_.begin()); }

void Vga::writePort(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x3C0:
            writeAttribute(value);
            ++colourGeneration_;
            break;
        case 0x3C2:
            miscOutput_ = value;
            break;
        case 0x3C4:
            sequencerIndex_ = value & 7;
            break;
        case 0x3C5:
            sequencer_[sequencerIndex_] = value;
            ++colourGeneration_;  // Clocking Mode holds the screen-off bit
            break;
        case 0x3C6:
            pelMask_ = value;
            ++colourGeneration_;
            break;
        case 0x3C7:
        case 0x3C8:
            setDacIndex(port == 0x3C7, value);
            break;
        case 0x3C9:
            writeDacData(value);
            break;
        case 0x3CE:
            graphicsIndex_ = value & 0x0F;
            break;
        case 0x3CF:
            if (graphicsIndex_ < kGraphicsCount) graphics_[graphicsIndex_] = value;
            break;
        case 0x3D4:
            crtcIndex_ = value & 0x1F;
            break;
        case 0x3D5:
            writeCrtc(value);
            break;
        default:
            break;  // read-only or absent
    }
}

uint8_t Vga::readPort(uint16_t port) {
    switch (port) {
        case 0x3C0:
            return attributeIndex_;
        case 0x3C1: {
            const uint8_t index = attributeIndex_ & 0x1F;
            return index < kAttributeCount ? attribute_[index] : 0xFF;
        }
        case 0x3C2:
            return 0x00;  // Input Status 0: no switch sense, no interrupt pending
        case 0x3C4:
            return sequencerIndex_;
        case 0x3C5:
            return sequencer_[sequencerIndex_];
        case 0x3C6:
            return pelMask_;
        case 0x3C7:
            return dacReading_ ? 0x03 : 0x00;
        case 0x3C8:
            return static_cast<uint8_t>(dacWriteIndex_);
        case 0x3C9:
            return readDacData();
        case 0x3CA:
            return 0x00;  // Feature Control
        case 0x3CC:
            return miscOutput_;
        case 0x3CE:
            return graphicsIndex_;
        case 0x3CF:
            return graphicsIndex_ < kGraphicsCount ? graphics_[graphicsIndex_] : 0xFF;
        case 0x3D4:
            return crtcIndex_;
        case 0x3D5:
            return crtcIndex_ < kCrtcCount ? crtc_[crtcIndex_] : 0xFF;
        case 0x3DA:
            return readInputStatus1(false);
        default:
            return 0xFF;  // nothing answers
    }
}

uint8_t Vga::readInputStatus1(bool inRetrace) {
    attributeFlipFlop_ = false;
    // Bit 3 vertical retrace; bit 0 (display disabled) is set during it too.
    return inRetrace ? 0x09 : 0x00;
}

void Vga::writeAttribute(uint8_t value) {
    if (!attributeFlipFlop_) {
        attributeIndex_ = value & 0x3F;
    } else {
        const uint8_t index = attributeIndex_ & 0x1F;
        if (index < kAttributeCount) {
            // The 16 palette registers hold 6 bits.
            attribute_[index] = index < 16 ? (value & 0x3F) : value;
        }
    }
    attributeFlipFlop_ = !attributeFlipFlop_;
}

void Vga::writeCrtc(uint8_t value) {
    if (crtcIndex_ >= kCrtcCount) return;
    crtc_[crtcIndex_] = value;
    if (crtcIndex_ == 0x0E || crtcIndex_ == 0x0F) {
        // Keep the BIOS's view of the cursor in step with the hardware's.
        const int location = crtc_[0x0E] << 8 | crtc_[0x0F];
        cursorRow_ = location / kColumns;
        cursorColumn_ = location % kColumns;
    }
}

void Vga::setCursor(int row, int column) {
    // The BIOS takes a byte for each; a row past 24 puts the cursor off the
    // screen, which programs use to hide it.
    cursorRow_ = std::clamp(row, 0, 255);
    cursorColumn_ = std::clamp(column, 0, 255);
    const int location = (cursorRow_ * kColumns + cursorColumn_) & 0xFFFF;
    crtc_[0x0E] = static_cast<uint8_t>(location >> 8);
    crtc_[0x0F] = static_cast<uint8_t>(location & 0xFF);
}

}  // namespace pc
