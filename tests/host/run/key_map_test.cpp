/*
 * Checks how SDL scancodes and modifier bits turn into the 16-bit keystrokes of a PC's BIOS, and
 * which keys the player takes for itself. A table drives biosKeystroke(), with no value expected
 * where a key gives no keystroke, and playerKey() is checked on its own.
 */
#include "host/run/key_map.h"

#include <gtest/gtest.h>

namespace {

using namespace host::window;

TEST(KeyMapTest, KeystrokesAsTheBiosGivesThem) {
    struct Case {
        SDL_Scancode key;
        uint16_t modifiers;
        std::optional<uint16_t> keystroke;
    };
    // The high byte is the scan code and the low byte the character: Space is 0x39 and 0x20. Shift
    // and Caps Lock cancel out on a letter, as Shift and Num Lock do on the keypad's 8. Ctrl+A
    // gives character 1, while Alt leaves the character 0. Function keys change their scan code
    // instead: F1 is 0x3B, Shift+F10 0x5D.
    const Case cases[] = {
        {SDL_SCANCODE_SPACE, 0, 0x3920},
        {SDL_SCANCODE_A, 0, 0x1E61},
        {SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
        {SDL_SCANCODE_A, KMOD_CAPS, 0x1E41},
        {SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E61},
        {SDL_SCANCODE_A, KMOD_LCTRL, 0x1E01},
        {SDL_SCANCODE_A, KMOD_LALT, 0x1E00},
        {SDL_SCANCODE_1, KMOD_SHIFT, 0x0221},
        {SDL_SCANCODE_1, KMOD_CAPS, 0x0231},  // Caps Lock is for letters only
        {SDL_SCANCODE_2, KMOD_CTRL, 0x0300},
        {SDL_SCANCODE_0, KMOD_ALT, 0x8100},
        {SDL_SCANCODE_ESCAPE, 0, 0x011B},
        {SDL_SCANCODE_RETURN, 0, 0x1C0D},
        {SDL_SCANCODE_BACKSPACE, KMOD_CTRL, 0x0E7F},
        {SDL_SCANCODE_TAB, KMOD_SHIFT, 0x0F00},
        {SDL_SCANCODE_F1, 0, 0x3B00},
        {SDL_SCANCODE_F10, KMOD_SHIFT, 0x5D00},
        {SDL_SCANCODE_F5, KMOD_CTRL, 0x6200},
        {SDL_SCANCODE_F2, KMOD_ALT, 0x6900},
        {SDL_SCANCODE_UP, 0, 0x4800},
        {SDL_SCANCODE_LEFT, KMOD_CTRL, 0x7300},
        {SDL_SCANCODE_PAGEDOWN, 0, 0x5100},
        {SDL_SCANCODE_DELETE, 0, 0x5300},
        {SDL_SCANCODE_KP_8, 0, 0x4800},
        {SDL_SCANCODE_KP_8, KMOD_NUM, 0x4838},
        {SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_SHIFT, 0x4800},
        {SDL_SCANCODE_KP_ENTER, 0, 0x1C0D},
        // Keys that put nothing in the buffer on a PC.
        {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, std::nullopt},
        {SDL_SCANCODE_CAPSLOCK, 0, std::nullopt},
        {SDL_SCANCODE_PAUSE, 0, std::nullopt},
        {SDL_SCANCODE_PRINTSCREEN, 0, std::nullopt},
        {SDL_SCANCODE_AUDIOPLAY, 0, std::nullopt},
        {SDL_SCANCODE_3, KMOD_CTRL, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(biosKeystroke(c.key, c.modifiers), c.keystroke)
            << SDL_GetScancodeName(c.key) << " with modifiers " << c.modifiers;
    }
}

TEST(KeyMapTest, PlayerKeysNeverReachTheIntro) {
    EXPECT_EQ(playerKey(SDL_SCANCODE_F11, 0), PlayerKey::ToggleFullscreen);
    EXPECT_EQ(playerKey(SDL_SCANCODE_RETURN, KMOD_LALT), PlayerKey::ToggleFullscreen);
    EXPECT_EQ(playerKey(SDL_SCANCODE_KP_ENTER, KMOD_RALT), PlayerKey::ToggleFullscreen);
    EXPECT_EQ(playerKey(SDL_SCANCODE_F12, KMOD_SHIFT), PlayerKey::Screenshot);
    // Enter belongs to the player only with Alt held. Alone it gives None here and 0x1C0D from
    // biosKeystroke().
    EXPECT_EQ(playerKey(SDL_SCANCODE_RETURN, 0), PlayerKey::None);
    EXPECT_EQ(playerKey(SDL_SCANCODE_F10, 0), PlayerKey::None);
}

}  // namespace
