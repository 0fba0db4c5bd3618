#include "pc/timeline.h"

#include "pc/pc_model.h"

namespace pc {

uint64_t refreshStartNs(uint64_t index) { return refreshSteps().at(index); }

uint64_t scanoutStartNs(uint64_t index) {
    // The same instant as retraceEndNs of that refresh, computed directly.
    return (index * kClocksPerRefresh + kRetraceClocks) * kPixelClockNumerator / kPixelClockDenominator;
}

uint64_t tickTimeNs(uint64_t index) { return tickSteps().at(index); }

}  // namespace pc
