// The DOS program `introbuild dos` writes: the DOS player and an image in
// one MZ executable that plays the intro on a 386 with VGA under DOS, or in
// a DOS emulator. Made in memory, for introbuild and the studio alike.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/intro_image.h"

namespace host::dos {

// Whether this program carries the DOS player (the build had clang, ld.lld
// and nasm).
bool dosPlayerBuiltIn();

// The player's load module up to the end of its data (dos/player.bin);
// empty when it is not built in. Made at build time.
std::span<const uint8_t> playerProgram();

// The executable of `player` (a load module as playerProgram() gives it)
// with `image` sealed in. Throws std::invalid_argument when `player` is
// not one.
std::vector<uint8_t> makeDosProgram(std::span<const uint8_t> player, const intro::IntroImage& image);

}  // namespace host::dos
