// What bus traffic costs on the emulated timeline: the one place these live.
#pragma once

#include <cstdint>

#include "pc/seam.h"

namespace pc {

inline constexpr uint64_t kPortAccessNs = 50;
inline constexpr uint64_t kVideoByteNs = 500;  // a word counts as two bytes

// The display: 25.175 MHz pixel clock, 800 x 449 clocks a refresh (70.086 Hz);
// vertical retrace is flagged for the first two scan lines of each refresh.
inline constexpr uint64_t kPixelClockHz = 25175000;
inline constexpr uint64_t kClocksPerLine = 800;
inline constexpr uint64_t kLinesPerRefresh = 449;
inline constexpr uint64_t kRetraceLines = 2;

// The BIOS tick: every 65,536 clocks of the timer (kPitClockHz, in seam.h).
inline constexpr uint64_t kPitCountsPerTick = 65536;

}  // namespace pc
