/*
 * Checks the WAV header field by field, then streams samples through a writer and reads the
 * finished file back. The order is add, finish, then commit on the writer's output; the file
 * appears under its name only at the commit, and a writer destroyed before that leaves nothing.
 */
#include "host/files/wav_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reads four bytes, lowest first: D0 07 00 00 gives 0xD0 + 7 * 256 = 2000. The top byte is widened
// before its shift because a value of 0x80 or more would not fit a signed int.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

TEST(WavTest, HeaderAndStreamedSamplesMakeACorrectRiffFile) {
    const auto h = host::wavHeader(1000, 48000);
    const std::vector<uint8_t> header(h.begin(), h.end());
    EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "RIFF");
    // 1000 samples of 2 bytes make 2000 bytes of data; the RIFF size adds the 36 header bytes that
    // follow this field.
    EXPECT_EQ(le32(header, 4), 36u + 2000u);
    EXPECT_EQ(std::string(header.begin() + 8, header.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(header, 16), 16u);
    EXPECT_EQ(header[20] | header[21] << 8, 1);  // PCM
    EXPECT_EQ(header[22] | header[23] << 8, 1);  // mono
    EXPECT_EQ(le32(header, 24), 48000u);
    EXPECT_EQ(le32(header, 28), 96000u);
    EXPECT_EQ(header[32] | header[33] << 8, 2);
    EXPECT_EQ(header[34] | header[35] << 8, 16);
    EXPECT_EQ(std::string(header.begin() + 36, header.begin() + 40), "data");
    EXPECT_EQ(le32(header, 40), 2000u);

    const fs::path dir = freshTestDirectory("wav_writer");
    {
        host::WavWriter wav(dir / "s.wav", 48000);
        const std::vector<int16_t> a{1, -1, 32767}, b{-32768};
        wav.add(a);
        EXPECT_FALSE(fs::exists(dir / "s.wav"));  // not in place before it is complete
        wav.add(b);
        // An empty block adds nothing: the total stays at 3 + 1 samples, the 8 data bytes checked
        // below.
        wav.add({});
        wav.finish();
        EXPECT_FALSE(fs::exists(dir / "s.wav"));  // complete, and put in place by its commit
        wav.output().commit();
    }
    const auto file = readAll(dir / "s.wav");
    ASSERT_EQ(file.size(), 44u + 8u);
    EXPECT_EQ(le32(file, 4), 36u + 8u);
    EXPECT_EQ(le32(file, 40), 8u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 44, file.end()),
              (std::vector<uint8_t>{0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80}));

    { host::WavWriter dropped(dir / "dropped.wav", 48000); }  // a run cut short
    // One entry means that neither dropped.wav nor a temporary for it remains beside s.wav.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

}  // namespace
