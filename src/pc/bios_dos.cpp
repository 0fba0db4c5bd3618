// The BIOS and DOS calls the player makes: INT 10h (mode set, font
// information), INT 16h (keyboard), INT 21h (vectors, a character out, the
// end of the process), and the BIOS data area reads of the tick count.
#include <stdexcept>

#include "pc/pc_model_state.h"

namespace pc {

namespace {
constexpr uint16_t kTickCountLow = bda::kTickCount;
constexpr uint16_t kTickCountHigh = bda::kTickCount + 2;
}  // namespace

void PcModel::biosSetVideoMode(uint8_t mode) {
    State& s = *state_;
    s.sync();
    s.setVideoMode(mode);
    s.biosData.recordModeSet(mode);
    if (s.observer) s.observer->onModeSet(s.now, mode);
}

// INT 10h AX = 1130h. BH 0 and 1 give the INT 1Fh and INT 43h vectors, 2 to 7
// the BIOS's own tables; any other selector leaves ES:BP as it was, which the
// model gives as 0000:0000.
FarPtr PcModel::biosFontInfo(uint8_t selector) {
    State& s = *state_;
    s.sync();
    switch (selector) {
        case 0:
            return s.vectors[0x1F];
        case 1:
            return s.vectors[0x43];
        case 2:
            return {VideoRom::kSegment, VideoRom::kFont8x14};
        case 3:
            return {VideoRom::kSegment, VideoRom::kFont8x8};
        case 4:
            return {VideoRom::kSegment, VideoRom::kFont8x8Upper};
        case 5:
        case 7:
            return {VideoRom::kSegment, VideoRom::kAlternateTable};
        case 6:
            return {VideoRom::kSegment, VideoRom::kFont8x16};
        default:
            return {0, 0};
    }
}

bool PcModel::biosKeyAvailable() {
    state_->sync();
    return !state_->keyboard.empty();
}

// INT 16h AH = 00h waits with interrupts enabled, as the BIOS does, so ticks
// (and the music) go on while it waits. With no keystroke to come the wait
// would never end: it runs to the stop time if there is one, else stops now
// (and waits again when the run control lets it go on).
uint16_t PcModel::biosReadKey() {
    State& s = *state_;
    s.sync();
    if (s.keyboard.empty()) {
        struct Restore {
            State& s;
            bool flag;
            ~Restore() { s.interruptsEnabled = flag; }
        } restore{s, s.interruptsEnabled};
        s.interruptsEnabled = true;
        s.deliverPendingTicks();
        while (s.keyboard.empty()) {
            const bool keyAhead = s.nextKey < s.scheduledKeys.size();
            if (!keyAhead && s.stopNs == kNever) s.stop();
            else s.idleUntil(keyAhead ? s.scheduledKeys[s.nextKey].timeNs : s.stopNs);
        }
    }
    const uint16_t key = s.keyboard.take();
    if (s.observer) s.observer->onKeyTaken(s.now, key);
    return key;
}

FarPtr PcModel::dosGetVector(uint8_t interrupt) {
    state_->sync();
    return state_->vectors[interrupt];
}

void PcModel::dosSetVector(uint8_t interrupt, FarPtr vector) {
    State& s = *state_;
    s.sync();
    s.vectors[interrupt] = vector;
    if (interrupt != 0x1C) return;
    // Only INT 1Ch is called by the model; any vector that is not one of the
    // host handlers (the BIOS's IRET, for one) does nothing when called.
    s.tickHandler = -1;
    for (int i = 0; i < s.hostHandlerCount; ++i)
        if (vector == FarPtr{kHostHandlerSegment, static_cast<uint16_t>(kHostHandlerBase + 16 * i)})
            s.tickHandler = i;
}

void PcModel::dosWriteChar(uint8_t character) {
    State& s = *state_;
    s.sync();
    if (s.observer) s.observer->onStdout(s.now, character);
}

void PcModel::dosExit(uint8_t returnCode) {
    state_->sync();
    if (state_->control) state_->control->processEnded(returnCode);
    throw ProcessEnded{returnCode};
}

FarPtr PcModel::handlerVector(InterruptHandler handler, void* context) {
    State& s = *state_;
    s.sync();
    int slot = 0;
    while (slot < s.hostHandlerCount &&
           !(s.hostHandlers[slot].function == handler && s.hostHandlers[slot].context == context))
        ++slot;
    if (slot == s.hostHandlerCount) {
        if (slot == kMaxHostHandlers) throw std::length_error("too many host interrupt handlers");
        s.hostHandlers[slot] = {handler, context};
        ++s.hostHandlerCount;
    }
    return {kHostHandlerSegment, static_cast<uint16_t>(kHostHandlerBase + 16 * slot)};
}

// Reading the tick count again when no tick has fallen due or been delivered
// since the previous read of the same word would find it unchanged until the
// next tick: time goes there. A tick already due (masked by cli) is left to
// be delivered at sti, so the two reads of readTicks move time once at most.
uint16_t PcModel::readBiosDataWord(uint16_t offset) {
    State& s = *state_;
    s.sync();
    if (offset == kTickCountLow || offset == kTickCountHigh) {
        uint64_t& seen = s.tickActivityAtRead[offset == kTickCountHigh ? 1 : 0];
        if (seen == s.tickActivity) s.idleUntil(s.tick.time());
        seen = s.tickActivity;
    }
    const uint32_t linear = 0x400u + offset;
    return static_cast<uint16_t>(s.readLinear(linear) | (s.readLinear(linear + 1) << 8));
}

}  // namespace pc
