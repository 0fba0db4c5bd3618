// The BIOS data area, segment 0040h: the 256 bytes the BIOS keeps its state
// in. The model keeps the fields it serves here in their real places, so a
// read of any of them sees what a program on the PC would.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

namespace bda {
inline constexpr uint16_t kMemorySizeKb = 0x13;
inline constexpr uint16_t kKeyboardHead = 0x1A;
inline constexpr uint16_t kKeyboardTail = 0x1C;
inline constexpr uint16_t kKeyboardBuffer = 0x1E;     // 16 words, to 3Dh
inline constexpr uint16_t kKeyboardBufferEnd = 0x3E;  // one past the last
inline constexpr uint16_t kVideoMode = 0x49;
inline constexpr uint16_t kColumns = 0x4A;
inline constexpr uint16_t kPageSize = 0x4C;
inline constexpr uint16_t kPageStart = 0x4E;
inline constexpr uint16_t kCursorPositions = 0x50;  // 8 pages, column then row
inline constexpr uint16_t kCursorShape = 0x60;
inline constexpr uint16_t kActivePage = 0x62;
inline constexpr uint16_t kCrtcBase = 0x63;
inline constexpr uint16_t kTickCount = 0x6C;  // 32 bits
inline constexpr uint16_t kMidnightFlag = 0x70;
inline constexpr uint16_t kBufferStart = 0x80;
inline constexpr uint16_t kBufferEnd = 0x82;
inline constexpr uint16_t kRowsMinusOne = 0x84;
inline constexpr uint16_t kCharacterHeight = 0x85;
}  // namespace bda

class BiosDataArea {
public:
    BiosDataArea();

    uint8_t byte(uint16_t offset) const { return bytes_[offset & 0xFF]; }
    void setByte(uint16_t offset, uint8_t value) { bytes_[offset & 0xFF] = value; }
    uint16_t word(uint16_t offset) const {
        return static_cast<uint16_t>(byte(offset) | (byte(static_cast<uint16_t>(offset + 1)) << 8));
    }
    void setWord(uint16_t offset, uint16_t value) {
        setByte(offset, static_cast<uint8_t>(value));
        setByte(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
    }
    uint32_t tickCount() const { return word(bda::kTickCount) | (static_cast<uint32_t>(word(bda::kTickCount + 2)) << 16); }
    void setTickCount(uint32_t count) {
        setWord(bda::kTickCount, static_cast<uint16_t>(count));
        setWord(bda::kTickCount + 2, static_cast<uint16_t>(count >> 16));
    }
    // What the BIOS mode set records: mode, columns, page size, all cursors
    // at 0,0, page 0, rows and character height.
    void recordModeSet(uint8_t mode);
    void setCursor(int row, int column);

private:
    std::array<uint8_t, 256> bytes_{};
};

}  // namespace pc
