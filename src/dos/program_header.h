// The record at the start of the DOS player's load module (start.asm) that
// tells introbuild where the sealed image goes.
#pragma once

#include <cstdint>

namespace intro::dos {

inline constexpr uint32_t kProgramHeaderOffset = 4;
inline constexpr char kProgramMagic[8] = {'I', 'N', 'T', 'R', 'O', 'D', 'O', 'S'};
inline constexpr uint32_t kProgramLayoutVersion = 1;

struct ProgramHeader {
    char magic[8];
    uint32_t version;
    uint32_t imageStart;  // offset of the SealedImage in the load module
    uint32_t imageEnd;    // the end of the load module
    uint32_t stackTop;    // the initial stack pointer
};
static_assert(sizeof(ProgramHeader) == 24);

}  // namespace intro::dos
