// The first megabyte as the player's memory calls see it: the interrupt
// vector table and the BIOS data area (read-only views), the VGA windows at
// A0000h to BFFFFh, and the video BIOS ROM. Anything else reads 0 and ignores
// writes. Only video memory costs bus time: a bus cycle for a single byte,
// a cycle a word for a block.
#include <algorithm>

#include "pc/bus_costs.h"
#include "pc/pc_model_state.h"

namespace pc {

namespace {
constexpr uint32_t kVectorTableEnd = 0x400;
constexpr uint32_t kBiosDataStart = 0x400;
constexpr uint32_t kBiosDataEnd = 0x500;
constexpr uint32_t kVideoStart = 0xA0000;
constexpr uint32_t kVideoEnd = 0xC0000;
constexpr uint32_t kRomEnd = VideoRom::kLinearStart + VideoRom::kSize;
constexpr uint32_t kAddressMask = 0xFFFFF;  // the A20 line is off: addresses wrap at 1 MB

uint32_t linearOf(FarPtr address) {
    return ((static_cast<uint32_t>(address.segment) << 4) + address.offset) & kAddressMask;
}

bool isVideo(uint32_t linear) { return linear >= kVideoStart && linear < kVideoEnd; }

// The end of the region `linear` lies in, so a block can be split where the
// decoding changes.
uint32_t regionEnd(uint32_t linear) {
    if (linear < kVectorTableEnd) return kVectorTableEnd;
    if (linear < kBiosDataEnd) return kBiosDataEnd;
    if (linear < kVideoStart) return kVideoStart;
    if (linear < kVideoEnd) return kVideoEnd;
    if (linear < kRomEnd) return kRomEnd;
    return kAddressMask + 1;
}

// Bus cycles of a string move over [linear, linear + count): one for each
// aligned word it touches, so an even block of n bytes takes n / 2.
uint64_t cyclesOf(uint32_t linear, size_t count) {
    return ((linear + count + 1) >> 1) - (linear >> 1);
}
// How many of `count` bytes from `linear` the first `cycles` cycles move.
size_t bytesIn(uint32_t linear, uint64_t cycles, size_t count) {
    const uint64_t end = 2 * ((linear >> 1) + cycles);
    return static_cast<size_t>(std::min<uint64_t>(count, end - linear));
}
}  // namespace

uint8_t PcModel::State::readLinear(uint32_t linear) {
    if (isVideo(linear)) return vga.readMemory(linear);
    if (linear < kVectorTableEnd) {
        const FarPtr v = vectors[linear / 4];
        const uint16_t word = (linear & 2) ? v.segment : v.offset;
        return static_cast<uint8_t>((linear & 1) ? word >> 8 : word);
    }
    if (linear < kBiosDataEnd) return biosData.byte(static_cast<uint16_t>(linear - kBiosDataStart));
    if (linear >= VideoRom::kLinearStart && linear < kRomEnd)
        return videoRom.byte(linear - VideoRom::kLinearStart);
    return 0;
}

void PcModel::State::writeLinear(uint32_t linear, uint8_t value) {
    if (!isVideo(linear)) return;
    drawStartedLines();
    vga.writeMemory(linear, value);
}

// A block stays inside its segment. Video memory costs its bus cycles, so a
// long copy is cut where an event falls due (the display refresh, a tick
// interrupting the copy like a repeated string move, the stop) and, while a
// picture is drawn, where a scan line starts: the line shows the copy as far
// as it had got.
void PcModel::State::transferBlock(FarPtr address, uint8_t* read, const uint8_t* write,
                                   size_t count) {
    count = std::min<size_t>(count, 0x10000u - address.offset);
    uint32_t linear = linearOf(address);
    while (count > 0) {
        size_t chunk = std::min<size_t>(count, regionEnd(linear) - linear);
        if (isVideo(linear)) {
            if (write) drawStartedLines();
            const uint64_t until =
                write ? std::min(nextEventNs, lineCutFor(linear, chunk)) : nextEventNs;
            const uint64_t room =
                until > now ? (until - now + kVideoCycleNs - 1) / kVideoCycleNs : 1;
            chunk = bytesIn(linear, room, chunk);
            if (read)
                vga.readBlock(linear, read, chunk);
            else
                vga.writeBlock(linear, write, chunk);
            spend(cyclesOf(linear, chunk) * kVideoCycleNs);
        } else if (read) {
            for (size_t i = 0; i < chunk; ++i)
                read[i] = readLinear(linear + static_cast<uint32_t>(i));
        }
        if (read) read += chunk;
        if (write) write += chunk;
        count -= chunk;
        linear = (linear + static_cast<uint32_t>(chunk)) & kAddressMask;
    }
}

// Where a copy of `count` bytes to `linear` must stop for the beam: at the
// next line to draw, or, on the mode 13h screen, at the first line that shows
// a row the copy writes (the others show the same whenever they are drawn).
uint64_t PcModel::State::lineCutFor(uint32_t linear, size_t count) const {
    if (nextLineNs == kNever || vga.mode() != 0x13 || !vga.chain4AtA000()) return nextLineNs;
    constexpr uint32_t kRowBytes = 320;
    const uint32_t firstLine = 2 * ((linear - kVideoStart) / kRowBytes);
    const uint32_t lastLine =
        2 * ((linear + static_cast<uint32_t>(count) - 1 - kVideoStart) / kRowBytes) + 1;
    const uint32_t next = static_cast<uint32_t>(raster.nextLine());
    if (next > lastLine) return kNever;
    const uint32_t line = std::max(next, firstLine);
    return line < kVisibleLines ? beam.lineStartNs(kFirstVisibleLine + line) : kNever;
}

uint8_t PcModel::readByte(FarPtr address) {
    State& s = *state_;
    s.sync();
    const uint32_t linear = linearOf(address);
    const uint8_t value = s.readLinear(linear);
    if (isVideo(linear)) s.spend(kVideoCycleNs);
    return value;
}

void PcModel::writeByte(FarPtr address, uint8_t value) {
    State& s = *state_;
    s.sync();
    const uint32_t linear = linearOf(address);
    s.writeLinear(linear, value);
    if (isVideo(linear)) s.spend(kVideoCycleNs);
}

void PcModel::readBlock(FarPtr source, uint8_t* destination, size_t count) {
    state_->sync();
    state_->transferBlock(source, destination, nullptr, count);
}

void PcModel::writeBlock(FarPtr destination, const uint8_t* source, size_t count) {
    state_->sync();
    state_->transferBlock(destination, nullptr, source, count);
}

}  // namespace pc
