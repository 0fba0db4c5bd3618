// The DOS program introbuild writes: an MZ header DOS loads as meant, the
// player's load module, and the image at the place the player's header names,
// sealed so that the program can tell a damaged copy.
#include "host/dos/program_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "dos/image_seal.h"
#include "dos/program_header.h"
#include "image/default_image.h"
#include "image/image_file.h"

namespace {

using intro::dos::ProgramHeader;

uint16_t word(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// A load module of `size` bytes whose header places the sealed image at
// `imageStart` and the stack at `stackTop`.
std::vector<uint8_t> fakePlayer(size_t size, uint32_t imageStart, uint32_t stackTop) {
    std::vector<uint8_t> player(size, 0x90);
    ProgramHeader h{};
    std::memcpy(h.magic, intro::dos::kProgramMagic, sizeof h.magic);
    h.version = intro::dos::kProgramLayoutVersion;
    h.imageStart = imageStart;
    h.imageEnd = imageStart + sizeof(intro::dos::SealedImage);
    h.stackTop = stackTop;
    std::memcpy(player.data() + intro::dos::kProgramHeaderOffset, &h, sizeof h);
    return player;
}

TEST(DosProgram, HeaderLoadModuleAndSealedImageLieWhereDosAndThePlayerLookForThem) {
    const intro::IntroImage image = intro::makeDefaultImage();
    const std::vector<uint8_t> player = fakePlayer(1000, 0x6000, 0x5FF0);
    const std::vector<uint8_t> exe = host::dos::makeDosProgram(player, image);

    const size_t loadModule = 0x6000 + sizeof(intro::dos::SealedImage);
    ASSERT_EQ(exe.size(), 32 + loadModule);
    EXPECT_EQ(exe[0], 'M');
    EXPECT_EQ(exe[1], 'Z');
    // Pages of 512 bytes, the last one partly used: together the file.
    EXPECT_EQ((word(exe, 4) - 1) * 512 + word(exe, 2), exe.size());
    EXPECT_EQ(word(exe, 6), 0);      // no relocations: the player finds its segment itself
    EXPECT_EQ(word(exe, 8), 2);      // a header of two paragraphs
    EXPECT_EQ(word(exe, 10), 0);     // nothing past the load module
    EXPECT_EQ(word(exe, 14), 0);     // SS:SP inside the load module
    EXPECT_EQ(word(exe, 16), 0x5FF0);
    EXPECT_EQ(word(exe, 20), 0);     // CS:IP at its start
    EXPECT_EQ(word(exe, 22), 0);

    EXPECT_TRUE(std::equal(player.begin(), player.end(), exe.begin() + 32));
    const std::vector<uint8_t> bytes = intro::imageToBytes(image);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), exe.begin() + 32 + 0x6000));
    intro::dos::ImageSeal seal;
    std::memcpy(&seal, exe.data() + 32 + 0x6000 + bytes.size(), sizeof seal);
    EXPECT_TRUE(intro::dos::sealMatches(seal, bytes.data()));

    // Any byte of the image changed, or the seal's size, and it no longer matches.
    std::vector<uint8_t> damaged = bytes;
    damaged[intro::kImageFileSize / 2] ^= 0x01;
    EXPECT_FALSE(intro::dos::sealMatches(seal, damaged.data()));
    intro::dos::ImageSeal shorter = seal;
    shorter.size[0] ^= 0x01;
    EXPECT_FALSE(intro::dos::sealMatches(shorter, bytes.data()));
}

TEST(DosProgram, Crc32IsTheUsualOne) {
    const std::string check = "123456789";
    EXPECT_EQ(intro::dos::crc32(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xCBF43926u);
    EXPECT_EQ(intro::dos::crc32(nullptr, 0), 0u);
}

TEST(DosProgram, APlayerWhoseHeaderDoesNotFitIsRefused) {
    const intro::IntroImage image = intro::makeDefaultImage();
    struct Case {
        const char* what;
        std::vector<uint8_t> player;
    };
    std::vector<Case> cases = {
        {"too short for its header", std::vector<uint8_t>(20, 0)},
        {"image over the player", fakePlayer(0x7000, 0x6000, 0x5000)},
        {"image not on a paragraph", fakePlayer(1000, 0x6008, 0x5000)},
        {"stack inside the image", fakePlayer(1000, 0x6000, 0x7000)},
        {"stack past 64 KB", fakePlayer(1000, 0x20000, 0x10000)},
        {"no stack", fakePlayer(1000, 0x6000, 0)},
        {"more than DOS can load", fakePlayer(1000, 0x90000, 0x5000)},
    };
    Case wrongMagic{"wrong magic", fakePlayer(1000, 0x6000, 0x5000)};
    wrongMagic.player[intro::dos::kProgramHeaderOffset] = 'X';
    cases.push_back(wrongMagic);
    Case wrongVersion{"another layout", fakePlayer(1000, 0x6000, 0x5000)};
    wrongVersion.player[intro::dos::kProgramHeaderOffset + 8] = 9;
    cases.push_back(wrongVersion);
    Case wrongSize{"image of another size", fakePlayer(1000, 0x6000, 0x5000)};
    wrongSize.player[intro::dos::kProgramHeaderOffset + 16] ^= 0x10;
    cases.push_back(wrongSize);
    for (const Case& c : cases)
        EXPECT_THROW(host::dos::makeDosProgram(c.player, image), std::invalid_argument) << c.what;
}

// The player the build made, when it made one, carries a header this
// introbuild reads, with its code, data and stacks in the first 64 KB.
TEST(DosProgram, TheBuiltPlayerMakesAProgram) {
    if (!host::dos::dosPlayerBuiltIn()) GTEST_SKIP() << "the DOS player is not built (no clang, ld.lld or nasm)";
    const auto player = host::dos::playerProgram();
    ProgramHeader h;
    std::memcpy(&h, player.data() + intro::dos::kProgramHeaderOffset, sizeof h);
    EXPECT_LE(h.imageStart, 0x10000u);
    const std::vector<uint8_t> exe = host::dos::makeDosProgram(player, intro::makeDefaultImage());
    EXPECT_EQ(exe.size(), 32 + h.imageEnd);
}

}  // namespace
