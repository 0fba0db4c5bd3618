// Channel 2 of the 8253/8254 interval timer and the speaker gate at port 61h.
//
// Channel 2 is programmed through the control port (43h) and its data port
// (42h); its divisor sets the speaker's pitch. Port 61h bits 0 and 1 are the
// gate and the speaker data line; bits 2 to 7 belong to other hardware and
// are kept as written. Channels 0 and 1 are not modelled (the BIOS tick runs
// at its fixed rate on the timeline).
#pragma once

#include <cstdint>

namespace pc {

class PitSpeaker {
public:
    // Each returns true when the gate bits or the divisor changed.
    bool writeControl(uint8_t value, uint64_t nowNs);
    bool writeData(uint8_t value, uint64_t nowNs);
    bool writePort61(uint8_t value, uint64_t nowNs);

    uint8_t readData(uint64_t nowNs);
    uint8_t port61() const { return port61_; }
    uint8_t gate() const { return port61_ & 3; }
    // Channel 2's count as loaded (0 stands for 65,536; a count written in
    // BCD is given as its binary value, with 0 standing for 10,000).
    uint16_t divisor() const { return divisor_; }
    // Mode 0 to 5 (6 and 7 read as 2 and 3).
    uint8_t mode() const { return mode_; }

private:
    uint16_t currentCount(uint64_t nowNs) const;
    uint32_t periodCounts() const;

    // Access mode: 1 low byte only, 2 high byte only, 3 low then high.
    uint8_t access_ = 3;
    uint8_t mode_ = 3;
    bool bcd_ = false;
    bool highByteNext_ = false;
    uint8_t lowByte_ = 0;
    // What the BIOS leaves after its start-up beep.
    uint16_t divisor_ = 0x0533;
    uint64_t countingSinceNs_ = 0;
    bool latched_ = false;
    uint16_t latch_ = 0;
    bool readHighNext_ = false;
    uint8_t port61_ = 0x30;
};

}  // namespace pc
