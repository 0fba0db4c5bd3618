// The seam on a real PC in real mode: port instructions, the interrupt flag,
// BIOS and DOS calls by INT, far memory through FS and ES.
#pragma once

#include "pc/seam.h"

namespace intro::dos {

class DosSeam final : public pc::Seam {
public:
    void out8(uint16_t port, uint8_t value) override;
    uint8_t in8(uint16_t port) override;
    void repOut8(uint16_t port, const uint8_t* source, size_t count) override;
    void repIn8(uint16_t port, uint8_t* destination, size_t count) override;

    void cli() override;
    void sti() override;

    void biosSetVideoMode(uint8_t mode) override;
    pc::FarPtr biosFontInfo(uint8_t selector) override;
    bool biosKeyAvailable() override;
    uint16_t biosReadKey() override;

    pc::FarPtr dosGetVector(uint8_t interrupt) override;
    void dosSetVector(uint8_t interrupt, pc::FarPtr vector) override;
    void dosWriteChar(uint8_t character) override;
    // Puts back every vector the program changed and is still set, then ends.
    [[noreturn]] void dosExit(uint8_t returnCode) override;

    // One handler at a time: the INT 1Ch entry calls the latest one given.
    pc::FarPtr handlerVector(pc::InterruptHandler handler, void* context) override;

    uint16_t readBiosDataWord(uint16_t offset) override;

    uint8_t readByte(pc::FarPtr address) override;
    void writeByte(pc::FarPtr address, uint8_t value) override;
    void readBlock(pc::FarPtr source, uint8_t* destination, size_t count) override;
    void writeBlock(pc::FarPtr destination, const uint8_t* source, size_t count) override;

private:
    // The first value of each vector the program set, to restore at exit.
    struct SavedVector {
        uint8_t interrupt;
        pc::FarPtr original;
        pc::FarPtr set;
    };
    static constexpr int kMaxSavedVectors = 4;
    SavedVector saved_[kMaxSavedVectors]{};
    int savedCount_ = 0;
};

// Ends the process through DOS; for the program's own refusals.
[[noreturn]] void exitProcess(uint8_t returnCode);
// Writes "PROGRAM: text" and a new line to standard error through DOS
// (function 40h, handle 2), the program named by its path as DOS started it
// (DOS 3 and later; "intro" before).
void writeError(const char* text);

}  // namespace intro::dos
