/*
 * Reads the BIOS tick counter, waits by watching it change, and drives the PC speaker. speakerTone
 * sets only the pitch; speakerOn and speakerOff open and close the output.
 */
#include "machine/timer_services.h"

namespace intro {

namespace {
constexpr uint16_t kTickCountLow = 0x6C;
constexpr uint16_t kTickCountHigh = 0x6E;
}  // namespace

uint32_t readTicks(Player& p) {
    // A tick between the two reads could pair halves of different counts: 0x1FFFF turning into
    // 0x20000 could read as 0x2FFFF.
    p.pc.cli();
    const uint16_t low = p.pc.readBiosDataWord(kTickCountLow);
    const uint16_t high = p.pc.readBiosDataWord(kTickCountHigh);
    p.pc.sti();
    return (static_cast<uint32_t>(high) << 16) | low;
}

uint16_t delayTicksFor(uint16_t centis) {
    // 100 gives 106 * 182 / 1000 = 19 ticks, and 0 still gives 1.
    const uint32_t m = static_cast<uint32_t>(centis) + 6 > 65535 ? 65535 : centis + 6u;
    return static_cast<uint16_t>(m * 182 / 1000);
}

void delayCentis(Player& p, uint16_t centis) {
    uint32_t last = readTicks(p);
    for (uint16_t remaining = delayTicksFor(centis); remaining > 0; --remaining) {
        uint32_t now;
        do {
            // Any change counts as one tick, so the counter's return to 0 at midnight does not
            // stall the wait.
            now = readTicks(p);
        } while (now == last);
        last = now;
    }
}

void speakerOn(Player& p) { p.pc.out8(kSpeakerPort, p.pc.in8(kSpeakerPort) | 0x03); }

void speakerOff(Player& p) { p.pc.out8(kSpeakerPort, p.pc.in8(kSpeakerPort) & 0xFC); }

void speakerTone(Player& p, uint16_t frequency) {
    // Below 19 Hz the divisor would not fit in 16 bits; 0 would divide by zero.
    const uint32_t f = frequency < 19 ? 19 : frequency;
    const uint32_t divisor = pc::kPitClockHz / f;
    p.pc.out8(kPitControl, 0xB6);
    p.pc.out8(kPitChannel2, static_cast<uint8_t>(divisor));
    p.pc.out8(kPitChannel2, static_cast<uint8_t>(divisor >> 8));
}

}  // namespace intro
