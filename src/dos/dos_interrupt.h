// A BIOS or DOS call by INT from C++ (start.asm): the registers go in and
// come back as the call left them.
#pragma once

#include <cstdint>

#include "pc/seam.h"

namespace intro::dos {

struct DosRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0;
    uint16_t ds = 0, es = 0;
    uint16_t flags = 0;
};
static_assert(sizeof(DosRegisters) == 36);

inline constexpr uint16_t kZeroFlag = 0x0040;

inline constexpr uint8_t kVideoBios = 0x10;
inline constexpr uint8_t kKeyboardBios = 0x16;
inline constexpr uint8_t kDos = 0x21;

}  // namespace intro::dos

// Vector 10h, 16h or 21h.
extern "C" void dos_interrupt(uint32_t vector, intro::dos::DosRegisters* registers);
// The INT 1Ch entry and what it calls.
extern "C" void tick_entry();
extern "C" pc::InterruptHandler tick_handler;
extern "C" void* tick_context;
// The segment of the program's PSP, as DOS started it.
extern "C" uint16_t psp_segment;
// INT 0Dh as it was before the start-up took it (offset, segment).
extern "C" uint16_t saved_int0d[2];
