// A small test model of the PC behind the seam: enough state for unit tests of
// the player's services and effects, with time reduced to two counters.
//
// - Retrace: reading Input Status 1 outside a retrace starts the next one
//   (retraces counts them); a video-memory write ends it, as the time a real
//   write costs would. So two waits with only port traffic between them share
//   one retrace, as on the real model for short work.
// - Ticks: reading the tick count word unchanged a second time lets the next
//   tick fall due; tick() delivers one (INT 1Ch handler included) or leaves it
//   pending while interrupts are masked, to be delivered at sti().
// - ROM fonts: selector s gives a table at F000:(s * 1000h) whose byte i is
//   romFontByte(s, i).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "pc/seam.h"

namespace testing_pc {

struct PortWrite {
    uint16_t port;
    uint8_t value;
    uint32_t tick;  // tick count when it happened
};

inline uint8_t romFontByte(uint8_t selector, uint32_t index) {
    return static_cast<uint8_t>(index * 37 + selector * 11 + (index >> 8));
}

class FakePc : public pc::Seam {
public:
    FakePc() { dac.fill(0); graphics.fill(0); text.fill(0); fontPlane.fill(0); }

    // --- state tests look at ---
    std::array<uint8_t, 768> dac{};
    uint8_t dacWriteIndex = 0, dacReadIndex = 0, dacWriteComponent = 0, dacReadComponent = 0;
    std::array<uint8_t, 8> sequencer{};
    std::array<uint8_t, 9> graphicsController{};
    uint8_t sequencerIndex = 0, graphicsIndex = 0;
    std::array<uint8_t, 65536> graphics{};
    std::array<uint8_t, 32768> text{};
    std::array<uint8_t, 65536> fontPlane{};
    uint8_t port61 = 0x30;
    uint16_t pitDivisor = 0;
    uint8_t pitLatch = 0;
    bool pitLowNext = true;
    std::vector<PortWrite> portWrites;  // every out8
    std::vector<uint8_t> modeSets;
    std::string stdoutText;
    std::deque<uint16_t> keys;
    uint32_t retraces = 0;
    bool inRetrace = false;
    uint32_t tickCount = 0;
    bool interruptsEnabled = true;
    bool tickPending = false;
    uint32_t cliCount = 0;
    std::array<pc::FarPtr, 256> vectors{};
    pc::InterruptHandler handler = nullptr;
    void* handlerContext = nullptr;
    pc::FarPtr handlerAddress{0xC000, 0x0100};
    bool inHandler = false;

    // Deliver one BIOS tick: the count advances, then INT 1Ch runs.
    void tick() {
        if (!interruptsEnabled) {
            tickPending = true;
            return;
        }
        deliverTick();
    }

    bool charGenMapped() const { return graphicsController[6] == 0x04 && sequencer[2] == 0x04; }

    // --- the seam ---
    void out8(uint16_t port, uint8_t value) override {
        portWrites.push_back({port, value, tickCount});
        switch (port) {
            case 0x3C4: sequencerIndex = value & 7; break;
            case 0x3C5: sequencer[sequencerIndex] = value; break;
            case 0x3CE: graphicsIndex = value % 9; break;
            case 0x3CF: graphicsController[graphicsIndex] = value; break;
            case 0x3C7: dacReadIndex = value; dacReadComponent = 0; break;
            case 0x3C8: dacWriteIndex = value; dacWriteComponent = 0; break;
            case 0x3C9:
                dac[dacWriteIndex * 3 + dacWriteComponent] = value & 63;
                if (++dacWriteComponent == 3) { dacWriteComponent = 0; ++dacWriteIndex; }
                break;
            case 0x61: port61 = value; break;
            case 0x43: pitLowNext = true; break;
            case 0x42:
                if (pitLowNext) pitLatch = value;
                else pitDivisor = static_cast<uint16_t>(pitLatch | (value << 8));
                pitLowNext = !pitLowNext;
                break;
            default: break;
        }
    }
    uint8_t in8(uint16_t port) override {
        switch (port) {
            case 0x3DA:
                if (!inRetrace) { inRetrace = true; ++retraces; return 0; }
                return 0x08;
            case 0x3C5: return sequencer[sequencerIndex];
            case 0x3CF: return graphicsController[graphicsIndex];
            case 0x3C9: {
                uint8_t v = dac[dacReadIndex * 3 + dacReadComponent];
                if (++dacReadComponent == 3) { dacReadComponent = 0; ++dacReadIndex; }
                return v;
            }
            case 0x61: return port61;
            default: return 0xFF;
        }
    }
    void cli() override { interruptsEnabled = false; ++cliCount; }
    void sti() override {
        interruptsEnabled = true;
        if (tickPending) { tickPending = false; deliverTick(); }
    }
    void biosSetVideoMode(uint8_t mode) override {
        modeSets.push_back(mode);
        sequencer[1] &= ~0x20;
        if (mode == 0x13) graphics.fill(0);
        else for (size_t i = 0; i < text.size(); i += 2) { text[i] = 0x20; text[i + 1] = 0x07; }
    }
    pc::FarPtr biosFontInfo(uint8_t selector) override {
        return {0xF000, static_cast<uint16_t>(selector * 0x1000)};
    }
    bool biosKeyAvailable() override { return !keys.empty(); }
    uint16_t biosReadKey() override {
        if (keys.empty()) throw pc::RunStopped{};
        uint16_t k = keys.front();
        keys.pop_front();
        return k;
    }
    pc::FarPtr dosGetVector(uint8_t n) override { return vectors[n]; }
    void dosSetVector(uint8_t n, pc::FarPtr v) override { vectors[n] = v; }
    void dosWriteChar(uint8_t c) override { stdoutText.push_back(static_cast<char>(c)); }
    [[noreturn]] void dosExit(uint8_t code) override { throw pc::ProcessEnded{code}; }
    pc::FarPtr handlerVector(pc::InterruptHandler h, void* context) override {
        handler = h;
        handlerContext = context;
        return handlerAddress;
    }
    uint16_t readBiosDataWord(uint16_t offset) override {
        if (offset == 0x6C) {
            const uint16_t now = static_cast<uint16_t>(tickCount);
            if (lastTickRead == now && !tickPending) tick();
            lastTickRead = static_cast<uint16_t>(tickCount);
            return static_cast<uint16_t>(tickCount);
        }
        if (offset == 0x6E) return static_cast<uint16_t>(tickCount >> 16);
        return 0;
    }
    uint8_t readByte(pc::FarPtr a) override {
        if (a.segment == 0xA000) return charGenMapped() ? fontPlane[a.offset] : graphics[a.offset];
        if (a.segment == 0xB800) return text[a.offset & 0x7FFF];
        if (a.segment == 0xF000) return romFontByte(static_cast<uint8_t>(a.offset >> 12), a.offset & 0xFFF);
        return 0;
    }
    void writeByte(pc::FarPtr a, uint8_t v) override {
        inRetrace = false;
        if (a.segment == 0xA000) (charGenMapped() ? fontPlane : graphics)[a.offset] = v;
        else if (a.segment == 0xB800) text[a.offset & 0x7FFF] = v;
    }
    void readBlock(pc::FarPtr s, uint8_t* d, size_t n) override {
        for (size_t i = 0; i < n && s.offset + i < 65536; ++i)
            d[i] = readByte({s.segment, static_cast<uint16_t>(s.offset + i)});
    }
    void writeBlock(pc::FarPtr d, const uint8_t* s, size_t n) override {
        blockWrites.push_back({d, n});
        for (size_t i = 0; i < n && d.offset + i < 65536; ++i)
            writeByte({d.segment, static_cast<uint16_t>(d.offset + i)}, s[i]);
    }

    uint32_t lastTickRead = 0xFFFFFFFF;
    struct BlockWrite {
        pc::FarPtr address;
        size_t count;
    };
    std::vector<BlockWrite> blockWrites;  // every writeBlock call

private:
    void deliverTick() {
        ++tickCount;
        if (inHandler) return;
        if (handler && vectors[0x1C] == handlerAddress) {
            inHandler = true;
            handler(handlerContext);
            inHandler = false;
        }
    }
};

}  // namespace testing_pc
