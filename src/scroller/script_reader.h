// The reader of the scroll script: the cursor, the bracket grammar with its
// escapes and end marker, command letters and decimal parameters.
#pragma once

#include <cstdint>

#include "machine/player.h"

namespace intro {

// Advances scriptCursor by one and returns the byte there. A cursor that runs
// past the end of ScriptText (a script without an end marker) starts again at
// its first byte.
uint8_t readScriptChar(Player& p);

// The position of `byte` in the zero-terminated `list`; false when the
// terminating zero comes first (so a zero byte is never found).
bool findLetter(const char* list, uint8_t byte, unsigned& index);

// The value of the leading decimal digits in ParamBuffer (0 when it does not
// start with a digit).
uint16_t parseDecimal(const Player& p);

// Reads the next parameter token, up to and including the ',' or ']' that
// ends it, into ParamBuffer and returns its value. A closing ']' is given back
// so that the command reads it as its closing byte.
uint16_t readParam(Player& p);

// Runs every command that starts at `ch` (the byte just read) and returns the
// character to draw, or sets endOfScript at the end marker.
uint8_t handleCommands(Player& p, uint8_t ch, bool& endOfScript);

// The next character to draw; at the end marker a space, and the script
// starts again.
uint8_t fetchTextChar(Player& p);

}  // namespace intro
