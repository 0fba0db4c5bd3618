// The seam between the intro player and the PC it runs on.
//
// The player's services and its driver talk to the machine only through this
// interface, in the machine's own terms: I/O ports, the interrupt flag, the few
// BIOS and DOS calls the player makes, the BIOS tick count and the two video
// memory windows. The real PC model and the test models implement it alike.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// A real-mode address: segment and offset.
struct FarPtr {
    uint16_t segment = 0;
    uint16_t offset = 0;
    friend bool operator==(FarPtr, FarPtr) = default;
};

// The timer's input clock: the 14.31818 MHz crystal divided by 12.
inline constexpr uint32_t kPitClockHz = 1193180;

// Segments of the two video memory windows the player uses.
inline constexpr uint16_t kGraphicsSegment = 0xA000;  // mode 13h screen, character generator
inline constexpr uint16_t kTextSegment = 0xB800;      // colour text screen

// A handler the player installs on an interrupt vector. It runs on the host,
// called by the model in interrupt context.
using InterruptHandler = void (*)(void* context);

// Thrown out of a seam call when the emulated process has ended (INT 21h
// function 4Ch) so that the player's flow unwinds to its caller: what a model
// does when nothing drives the run step by step (tests, for one).
struct ProcessEnded {
    uint8_t returnCode = 0;
};

// Thrown likewise when the caller has asked the run to stop (for instance at
// the end of a recording), while the intro plays on.
struct RunStopped {};

class Seam {
public:
    virtual ~Seam() = default;

    // Port I/O.
    virtual void out8(uint16_t port, uint8_t value) = 0;
    virtual uint8_t in8(uint16_t port) = 0;
    // String I/O (REP OUTSB, REP INSB): `count` bytes to or from one port in
    // turn, each an access of its own, exactly as that many out8 or in8 calls
    // make them. A model may carry a run of them out at once.
    virtual void repOut8(uint16_t port, const uint8_t* source, size_t count) {
        for (size_t i = 0; i < count; ++i) out8(port, source[i]);
    }
    virtual void repIn8(uint16_t port, uint8_t* destination, size_t count) {
        for (size_t i = 0; i < count; ++i) destination[i] = in8(port);
    }

    // The interrupt flag.
    virtual void cli() = 0;
    virtual void sti() = 0;

    // INT 10h, AH = 00h: set video mode.
    virtual void biosSetVideoMode(uint8_t mode) = 0;
    // INT 10h, AX = 1130h, BH = selector: address of a ROM font table (ES:BP).
    virtual FarPtr biosFontInfo(uint8_t selector) = 0;
    // INT 16h, AH = 01h: is a keystroke waiting (it stays in the buffer).
    virtual bool biosKeyAvailable() = 0;
    // INT 16h, AH = 00h: take one keystroke (scan code in the high byte,
    // character in the low byte); waits when the buffer is empty.
    virtual uint16_t biosReadKey() = 0;

    // INT 21h, AH = 35h / 25h: get and set an interrupt vector.
    virtual FarPtr dosGetVector(uint8_t interrupt) = 0;
    virtual void dosSetVector(uint8_t interrupt, FarPtr vector) = 0;
    // INT 21h, AH = 02h: write one character to standard output.
    virtual void dosWriteChar(uint8_t character) = 0;
    // INT 21h, AH = 4Ch: end the process. Never returns.
    [[noreturn]] virtual void dosExit(uint8_t returnCode) = 0;

    // The vector of a host handler, as an opaque segment:offset pair that
    // dosSetVector accepts.
    virtual FarPtr handlerVector(InterruptHandler handler, void* context) = 0;

    // A word of the BIOS data area, segment 0040h (the tick count lives at
    // offsets 6Ch and 6Eh).
    virtual uint16_t readBiosDataWord(uint16_t offset) = 0;

    // Memory: single bytes anywhere in the first megabyte (video windows, ROM),
    // and block copies for speed. A block never wraps: bytes past the end of
    // the 64 KB segment are not transferred.
    virtual uint8_t readByte(FarPtr address) = 0;
    virtual void writeByte(FarPtr address, uint8_t value) = 0;
    virtual void readBlock(FarPtr source, uint8_t* destination, size_t count) = 0;
    virtual void writeBlock(FarPtr destination, const uint8_t* source, size_t count) = 0;
};

}  // namespace pc
