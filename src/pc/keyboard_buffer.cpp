/*
 * put advances the tail and take the head, both kept in the shared data area.
 */
#include "pc/keyboard_buffer.h"

namespace pc {

bool KeyboardBuffer::put(uint16_t key) {
    const uint16_t at = tail();
    const uint16_t after = next(at);
    if (after == head()) return false;
    area_.setWord(at, key);
    area_.setWord(bda::kKeyboardTail, after);
    return true;
}

uint16_t KeyboardBuffer::take() {
    const uint16_t at = head();
    const uint16_t key = area_.word(at);
    area_.setWord(bda::kKeyboardHead, next(at));
    return key;
}

int KeyboardBuffer::size() const {
    const int slots = (bda::kKeyboardBufferEnd - bda::kKeyboardBuffer) / 2;
    // Adding the slots undoes a wrap: head 3Ch, tail 20h gives -14 + 16 = 2.
    return ((tail() - head()) / 2 + slots) % slots;
}

}  // namespace pc
