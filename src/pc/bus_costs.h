// What bus traffic costs on the emulated timeline, and the display's timing:
// the one place these live.
#pragma once

#include <cstdint>

#include "pc/seam.h"

namespace pc {

inline constexpr uint64_t kPortAccessNs = 50;
// One bus cycle of video memory on a 16-bit VGA card of the period. A single
// byte read or written takes a cycle; a block copy (a string move of words)
// carries a word a cycle, 250 ns a byte. See docs/decisions.md for why.
inline constexpr uint64_t kVideoCycleNs = 500;

// The display: 449 scan lines a refresh counted from the start of vertical
// retrace. Lines 0-1 are the retrace (Input Status 1 bit 3 set), 2-36 the rest
// of the blanking and the top border, 37-436 the 400 visible lines, 437-448
// the bottom border.
inline constexpr unsigned kLinesPerRefresh = 449;
inline constexpr unsigned kRetraceLines = 2;
inline constexpr unsigned kFirstVisibleLine = 37;
inline constexpr unsigned kVisibleLines = 400;

// Mode 13h: 800 clocks a line at 25.175 MHz (70.086 Hz). Mode 03h: 900 dots a
// line (80 cells of 9) at 28.322 MHz (70.087 Hz).
inline constexpr uint64_t kGraphicsClockHz = 25175000;
inline constexpr uint64_t kGraphicsClocksPerLine = 800;
inline constexpr uint64_t kTextClockHz = 28322000;
inline constexpr uint64_t kTextDotsPerLine = 900;

// The BIOS tick: every 65,536 clocks of the timer (kPitClockHz, in seam.h).
inline constexpr uint64_t kPitCountsPerTick = 65536;

}  // namespace pc
