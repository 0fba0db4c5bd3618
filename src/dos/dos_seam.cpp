/*
 * Carries out the player's hardware, BIOS and DOS requests: ports by inline assembly, interrupts
 * through call(), and segment:offset memory by loading FS or ES. dosSetVector records the vectors
 * it changes; dosExit puts them back and goes on to exitProcess, which returns INT 0Dh and ends
 * the program. exitProcess and writeError need no DosSeam, so dos_main can use them before it
 * makes one.
 */
#include "dos/dos_seam.h"

#include "dos/dos_interrupt.h"

namespace intro::dos {

namespace {

constexpr uint16_t kBiosDataSegment = 0x0040;

uint16_t codeSegment() {
    uint16_t cs;
    asm volatile("movw %%cs, %0" : "=r"(cs));
    return cs;
}

// The registers are passed by value: the caller's set stays as it was and the result is a new one.
// Registers not set go in as 0.
DosRegisters call(uint8_t vector, DosRegisters r) {
    dos_interrupt(vector, &r);
    return r;
}

DosRegisters withAx(uint16_t ax) {
    DosRegisters r;
    r.eax = ax;
    return r;
}

uint8_t farByte(pc::FarPtr address) {
    uint8_t value;
    // Widened to 32 bits because the instruction addresses through a full register, whose upper
    // half must be zero.
    const uint32_t offset = address.offset;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(address.segment), "r"(offset)
                 : "memory");
    return value;
}

// A block stays inside its 64 KB segment.
size_t clampToSegment(uint16_t offset, size_t count) {
    // From offset FFF0h there is room for 10h bytes, so a count of 20h is cut to 10h; from offset
    // 0 the full 10000h fit.
    const size_t room = 0x10000u - offset;
    return count < room ? count : room;
}

}  // namespace

void DosSeam::out8(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

uint8_t DosSeam::in8(uint16_t port) {
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void DosSeam::repOut8(uint16_t port, const uint8_t* source, size_t count) {
    asm volatile("rep outsb (%%esi), %%dx" : "+S"(source), "+c"(count) : "d"(port) : "memory");
}

void DosSeam::repIn8(uint16_t port, uint8_t* destination, size_t count) {
    asm volatile("rep insb %%dx, %%es:(%%edi)" : "+D"(destination), "+c"(count) : "d"(port) : "memory");
}

void DosSeam::cli() { asm volatile("cli" ::: "memory"); }
void DosSeam::sti() { asm volatile("sti" ::: "memory"); }

// The mode alone in AX leaves AH at 0, the BIOS function that sets the mode: 13h goes in as 0013h.
void DosSeam::biosSetVideoMode(uint8_t mode) { call(kVideoBios, withAx(mode)); }

pc::FarPtr DosSeam::biosFontInfo(uint8_t selector) {
    DosRegisters r = withAx(0x1130);
    // The selector belongs in BH, hence the shift: 6 becomes 0600h. The font's address comes back
    // in ES:BP.
    r.ebx = static_cast<uint32_t>(selector) << 8;
    r = call(kVideoBios, r);
    return {r.es, static_cast<uint16_t>(r.ebp)};
}

// Function 01h sets the zero flag when no key waits. It leaves the key in the buffer; biosReadKey
// removes it, and waits if there is none.
bool DosSeam::biosKeyAvailable() { return (call(kKeyboardBios, withAx(0x0100)).flags & kZeroFlag) == 0; }

uint16_t DosSeam::biosReadKey() { return static_cast<uint16_t>(call(kKeyboardBios, withAx(0x0000)).eax); }

pc::FarPtr DosSeam::dosGetVector(uint8_t interrupt) {
    // AH = 35h, AL = the interrupt, so 1Ch gives 351Ch; DOS answers in ES:BX.
    const DosRegisters r = call(kDos, withAx(static_cast<uint16_t>(0x3500 | interrupt)));
    return {r.es, static_cast<uint16_t>(r.ebx)};
}

void DosSeam::dosSetVector(uint8_t interrupt, pc::FarPtr vector) {
    int i = 0;
    while (i < savedCount_ && saved_[i].interrupt != interrupt) ++i;
    // The old vector is read only the first time an interrupt is set. Setting it again keeps that
    // first original and updates just the set value, so dosExit goes back to what was there before
    // the program.
    if (i == savedCount_ && i < kMaxSavedVectors) {
        saved_[i] = {interrupt, dosGetVector(interrupt), vector};
        ++savedCount_;
    }
    if (i < savedCount_) saved_[i].set = vector;
    DosRegisters r = withAx(static_cast<uint16_t>(0x2500 | interrupt));
    r.ds = vector.segment;
    r.edx = vector.offset;
    call(kDos, r);
}

void DosSeam::dosWriteChar(uint8_t character) {
    DosRegisters r = withAx(0x0200);
    r.edx = character;
    call(kDos, r);
}

void DosSeam::dosExit(uint8_t returnCode) {
    for (int i = 0; i < savedCount_; ++i) {
        // A vector the program has already put back, as runIntro does with the timer tick, needs
        // no further DOS call.
        if (saved_[i].set == saved_[i].original) continue;
        DosRegisters r = withAx(static_cast<uint16_t>(0x2500 | saved_[i].interrupt));
        r.ds = saved_[i].original.segment;
        r.edx = saved_[i].original.offset;
        call(kDos, r);
    }
    exitProcess(returnCode);
}

pc::FarPtr DosSeam::handlerVector(pc::InterruptHandler handler, void* context) {
    // The tick entry uses handler and context as a pair; with interrupts off, no tick can meet the
    // new one with the old other. There is one such pair, so a later call replaces the handler for
    // all ticks.
    cli();
    tick_handler = handler;
    tick_context = context;
    sti();
    // Only 16 bits of the address fit a vector, so tick_entry has to lie in the first 64 KB of the
    // code segment.
    return {codeSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&tick_entry))};
}

uint16_t DosSeam::readBiosDataWord(uint16_t offset) {
    // The low byte comes first in memory: 34h then 12h gives 1234h.
    return static_cast<uint16_t>(readByte({kBiosDataSegment, offset}) |
                                 (readByte({kBiosDataSegment, static_cast<uint16_t>(offset + 1)}) << 8));
}

uint8_t DosSeam::readByte(pc::FarPtr address) { return farByte(address); }

void DosSeam::writeByte(pc::FarPtr address, uint8_t value) {
    const uint32_t offset = address.offset;
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
                 :
                 : "r"(address.segment), "r"(offset), "q"(value)
                 : "memory");
}

void DosSeam::readBlock(pc::FarPtr source, uint8_t* destination, size_t count) {
    count = clampToSegment(source.offset, count);
    uint32_t from = source.offset;
    // The source of movsb can be overridden to FS, so ES keeps pointing at the program's own
    // memory for the destination.
    asm volatile("movw %w3, %%fs\n\trep movsb %%fs:(%%esi), %%es:(%%edi)"
                 : "+S"(from), "+D"(destination), "+c"(count)
                 : "r"(source.segment)
                 : "memory");
}

void DosSeam::writeBlock(pc::FarPtr destination, const uint8_t* source, size_t count) {
    count = clampToSegment(destination.offset, count);
    uint32_t to = destination.offset;
    // The destination of movsb is fixed to ES, so ES itself is changed here and must be restored,
    // as compiled code relies on it.
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsb (%%esi), %%es:(%%edi)\n\tpopw %%es"
                 : "+S"(source), "+D"(to), "+c"(count)
                 : "r"(destination.segment)
                 : "memory");
}

void exitProcess(uint8_t returnCode) {
    // The start-up's fault handler goes; DOS restores INT 23h itself.
    DosRegisters r = withAx(0x250D);
    r.ds = saved_int0d[1];
    r.edx = saved_int0d[0];
    call(kDos, r);
    call(kDos, withAx(static_cast<uint16_t>(0x4C00 | returnCode)));
    // Function 4Ch does not come back; the loop keeps the function from running off its end.
    for (;;) asm volatile("hlt");
}

void writeError(const char* text) {
    // The program's path follows its environment: the strings, an empty
    // one, a word (the count of strings after, 1) and the path itself.
    char line[200];
    size_t n = 0;
    const auto byteAt = [](uint16_t segment, uint16_t offset) { return farByte({segment, offset}); };
    // The word at 2Ch of the PSP is the segment of the environment.
    const uint16_t env = static_cast<uint16_t>(byteAt(psp_segment, 0x2C) | byteAt(psp_segment, 0x2D) << 8);
    uint16_t at = 0;
    while (at < 0x7FF0 && (byteAt(env, at) != 0 || byteAt(env, static_cast<uint16_t>(at + 1)) != 0)) ++at;
    // Steps over the two zeros that end the strings. With "A=1", 0, 0, 1, 0, "C:\X.EXE" the search
    // stops at 3, the count is at 5 and the path at 7.
    at = static_cast<uint16_t>(at + 2);
    const bool hasPath = at < 0x7FF0 && byteAt(env, at) >= 1 && byteAt(env, static_cast<uint16_t>(at + 1)) == 0;
    if (hasPath) {
        at = static_cast<uint16_t>(at + 2);
        // At most 80 characters of the path are taken, which leaves room in line for the message.
        for (uint8_t c; n < 80 && (c = byteAt(env, at)) != 0; ++at) line[n++] = static_cast<char>(c);
    }
    if (n == 0)
        for (const char* c = "intro"; *c; ++c) line[n++] = *c;
    for (const char* c = ": "; *c; ++c) line[n++] = *c;
    // Stops two short of the end, keeping space for the carriage return and line feed.
    for (const char* c = text; *c && n < sizeof line - 2; ++c) line[n++] = *c;
    line[n++] = 13;
    line[n++] = 10;
    // Function 40h writes CX bytes from DS:DX to the handle in BX; handle 2 is standard error.
    DosRegisters r = withAx(0x4000);
    r.ebx = 2;
    r.ecx = static_cast<uint32_t>(n);
    r.ds = codeSegment();
    r.edx = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(line));
    call(kDos, r);
}

}  // namespace intro::dos
