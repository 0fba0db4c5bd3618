/*
 * Turns an SDL scan code and the modifier state into either a command for the player or a 16-bit
 * BIOS keystroke. A constant table holds a row for each key; biosKeystroke finds the row and lets
 * the modifiers choose the column, Alt ahead of Ctrl, and Ctrl ahead of Shift and the locks.
 * playerKey works without the table, and neither function asks the other. A caller that wants to
 * keep F9 or Alt+Enter from the intro has to ask playerKey first, since biosKeystroke gives a
 * keystroke for both.
 */
#include "host/run/key_map.h"

#include <array>

namespace host::window {

namespace {

// A key's keystrokes: scan code and the character it gives alone, with Shift
// and with Ctrl; with Alt the character is 00h and the scan code `alt`.
// Character -1: that combination gives no keystroke. A letter follows Caps
// Lock; a keypad key follows Num Lock (`digit` set: `normal` is the
// navigation code's character, `shift` the digit).
struct KeyEntry {
    SDL_Scancode key;
    uint8_t scan;
    // Wider than a byte so that -1 stays apart from character 00h, which is a real keystroke.
    int normal, shift, ctrl;
    uint8_t alt;  // 0: the same scan code as unmodified
    bool letter = false;
    bool keypad = false;
    // When set, Ctrl gives this scan code with character 00h, whatever `ctrl` holds, as long as
    // that is not -1.
    uint8_t ctrlScan = 0;  // 0: the same scan code
};

constexpr int kNone = -1;

// `lower` must be 'a' to 'z': the capital lies 32 below it in ASCII, and Ctrl gives 1 to 26. For
// 'c' (99) that is 'C' (67) and 3.
constexpr KeyEntry letter(SDL_Scancode key, uint8_t scan, char lower) {
    return {key, scan, lower, lower - 32, lower - 'a' + 1, 0, true};
}

// The order of the rows is free, but of two rows with the same key find() would only ever return
// the first. Each element has to be a KeyEntry, from which std::array deduces its type and length.
constexpr std::array kKeys = {
    letter(SDL_SCANCODE_A, 0x1E, 'a'), letter(SDL_SCANCODE_B, 0x30, 'b'),
    letter(SDL_SCANCODE_C, 0x2E, 'c'), letter(SDL_SCANCODE_D, 0x20, 'd'),
    letter(SDL_SCANCODE_E, 0x12, 'e'), letter(SDL_SCANCODE_F, 0x21, 'f'),
    letter(SDL_SCANCODE_G, 0x22, 'g'), letter(SDL_SCANCODE_H, 0x23, 'h'),
    letter(SDL_SCANCODE_I, 0x17, 'i'), letter(SDL_SCANCODE_J, 0x24, 'j'),
    letter(SDL_SCANCODE_K, 0x25, 'k'), letter(SDL_SCANCODE_L, 0x26, 'l'),
    letter(SDL_SCANCODE_M, 0x32, 'm'), letter(SDL_SCANCODE_N, 0x31, 'n'),
    letter(SDL_SCANCODE_O, 0x18, 'o'), letter(SDL_SCANCODE_P, 0x19, 'p'),
    letter(SDL_SCANCODE_Q, 0x10, 'q'), letter(SDL_SCANCODE_R, 0x13, 'r'),
    letter(SDL_SCANCODE_S, 0x1F, 's'), letter(SDL_SCANCODE_T, 0x14, 't'),
    letter(SDL_SCANCODE_U, 0x16, 'u'), letter(SDL_SCANCODE_V, 0x2F, 'v'),
    letter(SDL_SCANCODE_W, 0x11, 'w'), letter(SDL_SCANCODE_X, 0x2D, 'x'),
    letter(SDL_SCANCODE_Y, 0x15, 'y'), letter(SDL_SCANCODE_Z, 0x2C, 'z'),
    // The digit row: Alt gives 78h-83h; Ctrl only on 2 (NUL), 6 and -.
    KeyEntry{SDL_SCANCODE_1, 0x02, '1', '!', kNone, 0x78},
    KeyEntry{SDL_SCANCODE_2, 0x03, '2', '@', 0x00, 0x79},
    KeyEntry{SDL_SCANCODE_3, 0x04, '3', '#', kNone, 0x7A},
    KeyEntry{SDL_SCANCODE_4, 0x05, '4', '$', kNone, 0x7B},
    KeyEntry{SDL_SCANCODE_5, 0x06, '5', '%', kNone, 0x7C},
    KeyEntry{SDL_SCANCODE_6, 0x07, '6', '^', 0x1E, 0x7D},
    KeyEntry{SDL_SCANCODE_7, 0x08, '7', '&', kNone, 0x7E},
    KeyEntry{SDL_SCANCODE_8, 0x09, '8', '*', kNone, 0x7F},
    KeyEntry{SDL_SCANCODE_9, 0x0A, '9', '(', kNone, 0x80},
    KeyEntry{SDL_SCANCODE_0, 0x0B, '0', ')', kNone, 0x81},
    KeyEntry{SDL_SCANCODE_MINUS, 0x0C, '-', '_', 0x1F, 0x82},
    KeyEntry{SDL_SCANCODE_EQUALS, 0x0D, '=', '+', kNone, 0x83},
    KeyEntry{SDL_SCANCODE_ESCAPE, 0x01, 0x1B, 0x1B, 0x1B, 0},
    KeyEntry{SDL_SCANCODE_BACKSPACE, 0x0E, 0x08, 0x08, 0x7F, 0},
    KeyEntry{SDL_SCANCODE_TAB, 0x0F, 0x09, 0x00, kNone, 0},
    KeyEntry{SDL_SCANCODE_LEFTBRACKET, 0x1A, '[', '{', 0x1B, 0},
    KeyEntry{SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']', '}', 0x1D, 0},
    KeyEntry{SDL_SCANCODE_RETURN, 0x1C, 0x0D, 0x0D, 0x0A, 0},
    KeyEntry{SDL_SCANCODE_SEMICOLON, 0x27, ';', ':', kNone, 0},
    KeyEntry{SDL_SCANCODE_APOSTROPHE, 0x28, '\'', '"', kNone, 0},
    KeyEntry{SDL_SCANCODE_GRAVE, 0x29, '`', '~', kNone, 0},
    KeyEntry{SDL_SCANCODE_BACKSLASH, 0x2B, '\\', '|', 0x1C, 0},
    KeyEntry{SDL_SCANCODE_NONUSBACKSLASH, 0x56, '\\', '|', 0x1C, 0},
    KeyEntry{SDL_SCANCODE_COMMA, 0x33, ',', '<', kNone, 0},
    KeyEntry{SDL_SCANCODE_PERIOD, 0x34, '.', '>', kNone, 0},
    KeyEntry{SDL_SCANCODE_SLASH, 0x35, '/', '?', kNone, 0},
    KeyEntry{SDL_SCANCODE_SPACE, 0x39, ' ', ' ', ' ', 0},
    // Function keys: character 00h; shift, ctrl and alt are the scan codes
    // those modifiers give.
    KeyEntry{SDL_SCANCODE_F1, 0x3B, 0, 0x54, 0x5E, 0x68},
    KeyEntry{SDL_SCANCODE_F2, 0x3C, 0, 0x55, 0x5F, 0x69},
    KeyEntry{SDL_SCANCODE_F3, 0x3D, 0, 0x56, 0x60, 0x6A},
    KeyEntry{SDL_SCANCODE_F4, 0x3E, 0, 0x57, 0x61, 0x6B},
    KeyEntry{SDL_SCANCODE_F5, 0x3F, 0, 0x58, 0x62, 0x6C},
    KeyEntry{SDL_SCANCODE_F6, 0x40, 0, 0x59, 0x63, 0x6D},
    KeyEntry{SDL_SCANCODE_F7, 0x41, 0, 0x5A, 0x64, 0x6E},
    KeyEntry{SDL_SCANCODE_F8, 0x42, 0, 0x5B, 0x65, 0x6F},
    KeyEntry{SDL_SCANCODE_F9, 0x43, 0, 0x5C, 0x66, 0x70},
    KeyEntry{SDL_SCANCODE_F10, 0x44, 0, 0x5D, 0x67, 0x71},
    // The grey keys: character 00h, Ctrl moves the scan code (ctrlScan).
    KeyEntry{SDL_SCANCODE_INSERT, 0x52, 0, 0, 0, 0, false, false, 0x92},
    KeyEntry{SDL_SCANCODE_DELETE, 0x53, 0, 0, 0, 0, false, false, 0x93},
    KeyEntry{SDL_SCANCODE_HOME, 0x47, 0, 0, 0, 0, false, false, 0x77},
    KeyEntry{SDL_SCANCODE_END, 0x4F, 0, 0, 0, 0, false, false, 0x75},
    KeyEntry{SDL_SCANCODE_PAGEUP, 0x49, 0, 0, 0, 0, false, false, 0x84},
    KeyEntry{SDL_SCANCODE_PAGEDOWN, 0x51, 0, 0, 0, 0, false, false, 0x76},
    KeyEntry{SDL_SCANCODE_UP, 0x48, 0, 0, 0, 0, false, false, 0x8D},
    KeyEntry{SDL_SCANCODE_DOWN, 0x50, 0, 0, 0, 0, false, false, 0x91},
    KeyEntry{SDL_SCANCODE_LEFT, 0x4B, 0, 0, 0, 0, false, false, 0x73},
    KeyEntry{SDL_SCANCODE_RIGHT, 0x4D, 0, 0, 0, 0, false, false, 0x74},
    // The keypad: navigation (character 00h) or, with Num Lock, the digit.
    KeyEntry{SDL_SCANCODE_KP_7, 0x47, 0, '7', 0, 0, false, true, 0x77},
    KeyEntry{SDL_SCANCODE_KP_8, 0x48, 0, '8', 0, 0, false, true, 0x8D},
    KeyEntry{SDL_SCANCODE_KP_9, 0x49, 0, '9', 0, 0, false, true, 0x84},
    KeyEntry{SDL_SCANCODE_KP_4, 0x4B, 0, '4', 0, 0, false, true, 0x73},
    KeyEntry{SDL_SCANCODE_KP_5, 0x4C, kNone, '5', kNone, 0, false, true},
    KeyEntry{SDL_SCANCODE_KP_6, 0x4D, 0, '6', 0, 0, false, true, 0x74},
    KeyEntry{SDL_SCANCODE_KP_1, 0x4F, 0, '1', 0, 0, false, true, 0x75},
    KeyEntry{SDL_SCANCODE_KP_2, 0x50, 0, '2', 0, 0, false, true, 0x91},
    KeyEntry{SDL_SCANCODE_KP_3, 0x51, 0, '3', 0, 0, false, true, 0x76},
    KeyEntry{SDL_SCANCODE_KP_0, 0x52, 0, '0', 0, 0, false, true, 0x92},
    KeyEntry{SDL_SCANCODE_KP_PERIOD, 0x53, 0, '.', 0, 0, false, true, 0x93},
    KeyEntry{SDL_SCANCODE_KP_MINUS, 0x4A, '-', '-', kNone, 0},
    KeyEntry{SDL_SCANCODE_KP_PLUS, 0x4E, '+', '+', kNone, 0},
    KeyEntry{SDL_SCANCODE_KP_MULTIPLY, 0x37, '*', '*', kNone, 0},
    KeyEntry{SDL_SCANCODE_KP_DIVIDE, 0x35, '/', '/', kNone, 0},
    KeyEntry{SDL_SCANCODE_KP_ENTER, 0x1C, 0x0D, 0x0D, 0x0A, 0},
};

// Null for a key without a row, such as F11 or a shift key alone; biosKeystroke turns that into no
// keystroke.
const KeyEntry* find(SDL_Scancode key) {
    for (const KeyEntry& e : kKeys)
        if (e.key == key) return &e;
    return nullptr;
}

// The letter A alone gives 1E61h: scan code 1Eh above character 61h. Callers rule out kNone first,
// because the mask would let it through as FFh.
uint16_t keystroke(uint8_t scan, int character) {
    return static_cast<uint16_t>(scan << 8 | (character & 0xFF));
}

}  // namespace

PlayerKey playerKey(SDL_Scancode key, uint16_t modifiers) {
    if (key == SDL_SCANCODE_F11) return PlayerKey::ToggleFullscreen;
    // KMOD_ALT covers both Alt keys, so either one is enough. The other player keys count whatever
    // modifiers are held.
    if ((key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) && (modifiers & KMOD_ALT))
        return PlayerKey::ToggleFullscreen;
    if (key == SDL_SCANCODE_F12) return PlayerKey::Screenshot;
    if (key == SDL_SCANCODE_F9) return PlayerKey::Record;
    return PlayerKey::None;
}

// The first modifier that matches decides alone: Ctrl+Alt+A gives Alt's 1E00h, and Ctrl+Shift+A
// gives the same as Ctrl+A.
std::optional<uint16_t> biosKeystroke(SDL_Scancode key, uint16_t modifiers) {
    const KeyEntry* e = find(key);
    if (!e) return std::nullopt;
    // Function keys: Shift, Ctrl and Alt each move the scan code.
    if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) {
        // These rows hold scan codes in their modifier columns, so they must be dealt with before
        // the general code below. Shift+F1 gives 5400h here; below, its 54h would be taken for the
        // character 'T'.
        if (modifiers & KMOD_ALT) return keystroke(e->alt, 0);
        if (modifiers & KMOD_CTRL) return keystroke(static_cast<uint8_t>(e->ctrl), 0);
        if (modifiers & KMOD_SHIFT) return keystroke(static_cast<uint8_t>(e->shift), 0);
        return keystroke(e->scan, 0);
    }
    if (modifiers & KMOD_ALT) {
        // Only rows marked `keypad` stop here. The keypad's -, +, *, / and Enter are not marked
        // and go on to the next line.
        if (e->keypad) return std::nullopt;  // Alt + keypad digits build a code on a PC
        // Alt+1 has a code of its own and gives 7800h; Alt+A has 0 there and keeps its scan code,
        // giving 1E00h.
        return keystroke(e->alt ? e->alt : e->scan, 0);
    }
    if (modifiers & KMOD_CTRL) {
        // Compared with kNone, not with zero: Ctrl+2 has character 00h and gives 0300h, while
        // Ctrl+1 gives nothing.
        if (e->ctrl == kNone) return std::nullopt;
        // Ctrl+Home leaves here as 7700h; Ctrl+C has no ctrlScan and becomes 2E03h on the next
        // line.
        if (e->ctrlScan) return keystroke(e->ctrlScan, 0);
        return keystroke(e->scan, e->ctrl);
    }
    bool shifted = (modifiers & KMOD_SHIFT) != 0;
    // Caps Lock inverts Shift instead of adding to it, so Shift+A under Caps Lock is 'a' again.
    // Digits and punctuation ignore it.
    if (e->letter && (modifiers & KMOD_CAPS)) shifted = !shifted;
    if (e->keypad) {
        // Num Lock and Shift each flip the keypad between digits and moves.
        if (modifiers & KMOD_NUM) shifted = !shifted;
        // Keypad 7 under Num Lock gives 4737h, the digit; with Shift as well the two flips cancel
        // and it gives 4700h, Home.
        if (shifted) return keystroke(e->scan, e->shift);
        // This is keypad 5, which has no navigation code and gives a keystroke only as a digit.
        if (e->normal == kNone) return std::nullopt;
        return keystroke(e->scan, e->normal);
    }
    const int character = shifted ? e->shift : e->normal;
    // Character 00h is not kNone and passes: Shift+Tab gives 0F00h, and a grey arrow key gives its
    // scan code with 00h.
    if (character == kNone) return std::nullopt;
    return keystroke(e->scan, character);
}

}  // namespace host::window
