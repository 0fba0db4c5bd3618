/*
 * Turns refresh, scan-line and tick numbers into whole nanoseconds, counting lines from time zero
 * at one mode's line length, so earlier mode switches are not reflected.
 */
#include "pc/timeline.h"

#include "pc/pc_model.h"

namespace pc {

uint64_t scanLineStartNs(uint8_t mode, uint64_t refresh, unsigned line) {
    return later({}, scanLineLength(mode), refresh * kLinesPerRefresh + line).ns;
}

uint64_t refreshStartNs(uint8_t mode, uint64_t index) { return scanLineStartNs(mode, index, 0); }

uint64_t pictureCompleteNs(uint8_t mode, uint64_t index) {
    return scanLineStartNs(mode, index, kFirstVisibleLine + kVisibleLines);
}

uint64_t tickTimeNs(uint64_t index) { return tickSteps().at(index); }

}  // namespace pc
