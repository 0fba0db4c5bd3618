// The BIOS keyboard buffer: a ring of 16 words in the BIOS data area with
// head and tail pointers, one slot always kept free, so it holds at most 15
// keystrokes. A keystroke that arrives while it is full is dropped, as the
// BIOS does (where it would beep).
#pragma once

#include <cstdint>

#include "pc/bios_data_area.h"

namespace pc {

class KeyboardBuffer {
public:
    static constexpr int kCapacity = 15;

    explicit KeyboardBuffer(BiosDataArea& area) : area_(area) {}

    // False when the keystroke was dropped.
    bool put(uint16_t key);
    bool empty() const { return head() == tail(); }
    // The oldest keystroke; the buffer must not be empty.
    uint16_t peek() const { return area_.word(head()); }
    uint16_t take();
    int size() const;

private:
    uint16_t head() const { return clamp(area_.word(bda::kKeyboardHead)); }
    uint16_t tail() const { return clamp(area_.word(bda::kKeyboardTail)); }
    static uint16_t next(uint16_t pointer) {
        pointer = static_cast<uint16_t>(pointer + 2);
        return pointer >= bda::kKeyboardBufferEnd ? bda::kKeyboardBuffer : pointer;
    }
    // The pointers live in memory; keep them on a slot whatever they hold.
    static uint16_t clamp(uint16_t pointer) {
        if (pointer < bda::kKeyboardBuffer || pointer >= bda::kKeyboardBufferEnd) return bda::kKeyboardBuffer;
        return static_cast<uint16_t>(pointer & ~1u);
    }

    BiosDataArea& area_;
};

}  // namespace pc
