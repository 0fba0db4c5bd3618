/*
 * Models the timer channel that feeds the PC speaker without stepping a counter. The state kept is
 * the divisor, the mode, the port 61h value and the time counting last started, and a read works
 * out the count from the elapsed emulated time. Callers therefore pass the current time to each
 * access, and a true result tells them that the gate bits or the divisor changed.
 */
#include "pc/pit_speaker.h"

#include "pc/bus_costs.h"

namespace pc {

namespace {

constexpr uint8_t kChannel2 = 0x80;
constexpr uint8_t kChannelBits = 0xC0;

// Each nibble is one decimal digit, so 0x1234 gives 1234; a nibble above 9 is taken modulo 10.
uint16_t fromBcd(uint16_t bcd) {
    uint16_t value = 0;
    for (int shift = 12; shift >= 0; shift -= 4) value = static_cast<uint16_t>(value * 10 + ((bcd >> shift) & 15) % 10);
    return value;
}

}  // namespace

uint32_t PitSpeaker::periodCounts() const {
    return divisor_ == 0 ? 65536u : divisor_;
}

// The count as a read would find it: in mode 3 the counter steps down by two
// every input clock and reloads each half period; it holds while the gate is
// low. Other modes step by one.
uint16_t PitSpeaker::currentCount(uint64_t nowNs) const {
    const uint32_t period = periodCounts();
    if ((port61_ & 1) == 0) return static_cast<uint16_t>(period);
    const uint64_t elapsed = nowNs - countingSinceNs_;
    // Whole seconds and the remainder are scaled separately so the product stays within 64 bits;
    // no fraction of a clock is lost, as the first part is exact.
    const uint64_t clocks = elapsed / 1000000000ull * kPitClockHz + elapsed % 1000000000ull * kPitClockHz / 1000000000ull;
    const uint32_t step = (mode_ == 3) ? 2u : 1u;
    // Rounding up covers odd periods: 5 gives 3 steps, which read 5, 3, 1.
    const uint32_t half = (mode_ == 3) ? (period + 1) / 2 : period;
    const uint32_t done = static_cast<uint32_t>(clocks % half) * step;
    return static_cast<uint16_t>(period - (done % period));
}

bool PitSpeaker::writeControl(uint8_t value, uint64_t nowNs) {
    if ((value & kChannelBits) != kChannel2) return false;  // other channels, read-back
    const uint8_t access = (value >> 4) & 3;
    if (access == 0) {  // counter latch command
        // A second latch command before the first is read out keeps the earlier count.
        if (!latched_) {
            latch_ = currentCount(nowNs);
            latched_ = true;
            readHighNext_ = false;
        }
        return false;
    }
    access_ = access;
    mode_ = (value >> 1) & 7;
    // Modes 6 and 7 are aliases of 2 and 3.
    if (mode_ >= 6) mode_ -= 4;
    bcd_ = (value & 1) != 0;
    highByteNext_ = false;
    readHighNext_ = false;
    latched_ = false;
    return false;
}

bool PitSpeaker::writeData(uint8_t value, uint64_t nowNs) {
    uint16_t count;
    if (access_ == 1) {
        count = value;
    } else if (access_ == 2) {
        count = static_cast<uint16_t>(value << 8);
    } else if (!highByteNext_) {
        lowByte_ = value;
        highByteNext_ = true;
        // The old divisor stays in force until the high byte arrives.
        return false;
    } else {
        count = static_cast<uint16_t>(lowByte_ | (value << 8));
        highByteNext_ = false;
    }
    countingSinceNs_ = nowNs;
    uint16_t divisor = count;
    if (bcd_) divisor = count == 0 ? 10000 : fromBcd(count);
    const bool changed = divisor != divisor_;
    divisor_ = divisor;
    return changed;
}

uint8_t PitSpeaker::readData(uint64_t nowNs) {
    const uint16_t count = latched_ ? latch_ : currentCount(nowNs);
    uint8_t result;
    if (access_ == 1) {
        result = static_cast<uint8_t>(count);
        latched_ = false;
    } else if (access_ == 2) {
        result = static_cast<uint8_t>(count >> 8);
        latched_ = false;
    } else if (!readHighNext_) {
        result = static_cast<uint8_t>(count);
        readHighNext_ = true;
    } else {
        result = static_cast<uint8_t>(count >> 8);
        readHighNext_ = false;
        // The latch is held until both bytes are read, so they belong to one count.
        latched_ = false;
    }
    return result;
}

bool PitSpeaker::writePort61(uint8_t value, uint64_t nowNs) {
    const bool changed = ((value ^ port61_) & 3) != 0;
    // Must run before port61_ is overwritten, as it compares the old gate bit.
    if ((value & 1) && !(port61_ & 1)) countingSinceNs_ = nowNs;  // a rising gate restarts the count
    port61_ = value;
    return changed;
}

}  // namespace pc
