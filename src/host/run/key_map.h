// Keys of the host keyboard as the PC's BIOS keyboard buffer holds them
// (scan code high, character low, as INT 16h AH = 00h returns them): the
// US layout of a 101-key keyboard with Shift, Ctrl, Alt, Caps Lock and Num
// Lock as the BIOS applies them. The grey cursor and editing keys read as
// their keypad twins with character 00h, as the standard read call gives
// them. Keys that put nothing in the buffer on a PC (the shift and lock keys
// alone, Pause, Print Screen) and keys a PC keyboard does not have give no
// keystroke.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>

namespace host::window {

// What the player itself does with a key; such keys never reach the intro.
enum class PlayerKey { None, ToggleFullscreen, Screenshot, Record };

PlayerKey playerKey(SDL_Scancode key, uint16_t modifiers);

std::optional<uint16_t> biosKeystroke(SDL_Scancode key, uint16_t modifiers);

}  // namespace host::window
