#include "host/dos/dos_program.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "dos/image_seal.h"
#include "dos/program_header.h"
#include "image/image_file.h"

namespace host::dos {

namespace {

using intro::dos::ProgramHeader;

constexpr size_t kMzHeaderSize = 32;  // two paragraphs: the fields and no relocations
constexpr size_t kPageSize = 512;
// What DOS can load below the video memory, less what it keeps for itself.
constexpr size_t kMaxLoadModule = 600 * 1024;

void putWord(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

ProgramHeader readProgramHeader(std::span<const uint8_t> player) {
    ProgramHeader h{};
    if (player.size() < intro::dos::kProgramHeaderOffset + sizeof h)
        throw std::invalid_argument("the DOS player is too short to hold its header");
    std::memcpy(&h, player.data() + intro::dos::kProgramHeaderOffset, sizeof h);
    if (std::memcmp(h.magic, intro::dos::kProgramMagic, sizeof h.magic) != 0 ||
        h.version != intro::dos::kProgramLayoutVersion)
        throw std::invalid_argument("the DOS player's header is not one this introbuild knows");
    if (h.imageStart < player.size() || h.imageStart % 16 != 0 ||
        h.imageEnd - h.imageStart != sizeof(intro::dos::SealedImage) || h.imageEnd > kMaxLoadModule ||
        h.stackTop == 0 || h.stackTop > 0xFFFE || h.stackTop > h.imageStart)
        throw std::invalid_argument("the DOS player's header does not describe a program that fits");
    return h;
}

}  // namespace

bool dosPlayerBuiltIn() { return !playerProgram().empty(); }

std::vector<uint8_t> makeDosProgram(std::span<const uint8_t> player, const intro::IntroImage& image) {
    const ProgramHeader h = readProgramHeader(player);
    const std::vector<uint8_t> imageBytes = intro::imageToBytes(image);
    const intro::dos::ImageSeal seal = intro::dos::sealFor(imageBytes.data());

    // The load module: the player, zeros up to the image (its BSS and
    // stacks, which DOS then gives as part of the program), the sealed image.
    std::vector<uint8_t> exe(kMzHeaderSize + h.imageEnd, 0);
    std::copy(player.begin(), player.end(), exe.begin() + kMzHeaderSize);
    std::copy(imageBytes.begin(), imageBytes.end(), exe.begin() + kMzHeaderSize + h.imageStart);
    std::memcpy(exe.data() + kMzHeaderSize + h.imageStart + imageBytes.size(), &seal, sizeof seal);

    const size_t size = exe.size();
    exe[0] = 'M';
    exe[1] = 'Z';
    putWord(exe, 2, static_cast<uint16_t>(size % kPageSize));                    // bytes in the last page
    putWord(exe, 4, static_cast<uint16_t>((size + kPageSize - 1) / kPageSize));  // pages
    putWord(exe, 6, 0);                                                          // relocations
    putWord(exe, 8, kMzHeaderSize / 16);                                         // header paragraphs
    putWord(exe, 10, 0);       // paragraphs needed past the load module
    putWord(exe, 12, 0xFFFF);  // paragraphs wanted: what DOS has, as usual
    putWord(exe, 14, 0);       // SS, relative to the load segment
    putWord(exe, 16, static_cast<uint16_t>(h.stackTop));
    putWord(exe, 18, 0);       // checksum, unused
    putWord(exe, 20, 0);       // IP: the start of the load module
    putWord(exe, 22, 0);       // CS
    putWord(exe, 24, 0x1C);    // where relocations would be
    putWord(exe, 26, 0);       // overlay
    return exe;
}

}  // namespace host::dos
