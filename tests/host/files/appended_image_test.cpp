/*
 * Checks the round trip of an intro image appended to a program file: appendImage writes program,
 * image and trailer to a new file, and findAppendedImage reads the image back from the end of it.
 * A file without a trailer gives an empty result, while a damaged trailer or image is an error.
 * Most tests use a made-up program and compare bytes, and one runs the built player through the
 * shell. Each test works in a directory that is created before it and removed after it.
 */
#include "host/files/appended_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/files/atomic_output.h"
#include "host/files/image_files.h"
#include "image/default_image.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The process id in the directory name keeps test processes running at the same time apart. Tests
// within one process reuse the name, which works because TearDown removes the whole directory.
class AppendedImage : public ::testing::Test {
   protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("appended_image_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // A stand-in for the player binary: some bytes, executable.
        player_ = dir_ / "introplay";
        std::vector<uint8_t> program(5000);
        // The cast keeps the low eight bits, so i = 9 gives 279 and is stored as 23. Neighbouring
        // bytes differ, so a copy shifted by one byte would not compare equal.
        for (size_t i = 0; i < program.size(); ++i) program[i] = static_cast<uint8_t>(i * 31);
        write(player_, program);
        ::chmod(player_.c_str(), 0755);
        image_ = intro::makeDefaultImage();
        // Changes one byte so that this image can be told from the default one, which the last
        // fixture test passes as a file argument.
        image_.exitBanner[0] = 'Z';
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::vector<uint8_t> read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const fs::path& p, const std::vector<uint8_t>& bytes) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Turns the two expected error types into their text. Any other exception passes through and
    // fails the test, and the fixed text for no error makes a search for an expected message fail
    // when nothing was thrown.
    static std::string errorOf(auto&& f) {
        try {
            f();
        } catch (const intro::ImageFileError& e) {
            return e.what();
        } catch (const OutputError& e) {
            return e.what();
        }
        return "(no error)";
    }

    fs::path dir_;
    fs::path player_;
    intro::IntroImage image_;
};

TEST_F(AppendedImage, StandaloneCopyCarriesTheImageAndStaysExecutable) {
    const fs::path out = dir_ / "demo";
    appendImage(player_, image_, out);
    const auto bytes = read(out);
    const auto program = read(player_);
    // This has to be an ASSERT: the std::equal below takes no end for the second range and would
    // read past a file shorter than the program.
    ASSERT_EQ(bytes.size(), program.size() + intro::kImageFileSize + kTrailerSize);
    EXPECT_TRUE(std::equal(program.begin(), program.end(), bytes.begin()));
    EXPECT_EQ(std::string(bytes.end() - 8, bytes.end()), "INTROEND");

    const auto found = findAppendedImage(out);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(intro::imageToBytes(*found), intro::imageToBytes(image_));
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions, which match those SetUp gave
    // the player.
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    // Made again from the standalone copy, it replaces the image it had.
    intro::IntroImage other = image_;
    other.exitBanner[0] = 'Q';
    const fs::path again = dir_ / "demo2";
    appendImage(out, other, again);
    // An equal size shows that the old image and trailer were dropped before the new ones were
    // added. Had they been kept as part of the program, the file would have grown by both.
    EXPECT_EQ(read(again).size(), bytes.size());
    EXPECT_EQ(findAppendedImage(again)->exitBanner[0], 'Q');
}

TEST_F(AppendedImage, PlayerWithoutTrailerHasNone) {
    EXPECT_FALSE(findAppendedImage(player_).has_value());
    const fs::path tiny = dir_ / "tiny";
    // Three bytes are fewer than the eight of the end magic alone. Such a file counts as having no
    // image, not as damaged.
    write(tiny, {1, 2, 3});
    EXPECT_FALSE(findAppendedImage(tiny).has_value());
}

// Each field of the trailer, and the image under the checksum, damaged in
// turn: the file is refused with a line that names it and the field.
TEST_F(AppendedImage, DamagedTrailerIsRefusedByField) {
    const fs::path good = dir_ / "good";
    appendImage(player_, image_, good);
    const auto bytes = read(good);
    const size_t trailer = bytes.size() - kTrailerSize;
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
        const char* reason;
    };
    // With one magic broken the other is still intact, and that has to be reported as damage, not
    // as a missing image. The size is stored low byte first: 128538 is 0x1F61A, so clearing the
    // byte at offset 8 leaves 0x1F600, or 128512, and 0x7F at offset 11 sets the highest byte. The
    // checksum and image cases flip a bit of the existing byte, so the value is sure to change.
    const Case cases[] = {
        {"start magic", trailer + 2, 'x', "the trailer's start magic is wrong"},
        {"end magic", trailer + 23, 'x', "the trailer's end magic is wrong"},
        {"size", trailer + 8, 0x00, "its size is 128512 bytes, an image has 128538"},
        {"size past the file", trailer + 11, 0x7F, "an image has 128538"},
        {"checksum", trailer + 12, static_cast<uint8_t>(bytes[trailer + 12] ^ 1),
         "its checksum is"},
        {"image byte", trailer - 100, static_cast<uint8_t>(bytes[trailer - 100] ^ 0x40),
         "its checksum is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps the damage to a single byte, so the reason reported
        // belongs to that byte.
        auto damaged = bytes;
        damaged[c.offset] = c.value;
        const fs::path path = dir_ / "damaged";
        write(path, damaged);
        const std::string what = errorOf([&] { findAppendedImage(path); });
        EXPECT_EQ(what.rfind(path.string() + ": damaged appended image: ", 0), 0u) << what;
        EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
    // A trailer on a file too short to hold the image it declares.
    std::vector<uint8_t> shortFile(bytes.end() - kTrailerSize - 10, bytes.end());
    write(dir_ / "short", shortFile);
    EXPECT_NE(errorOf([&] { findAppendedImage(dir_ / "short"); }).find("more than the file holds"),
              std::string::npos);
}

TEST_F(AppendedImage, FailedOutputLeavesTheTargetAsItWas) {
    const fs::path out = dir_ / "demo";
    write(out, {7, 7, 7});
    // The player cannot be read: nothing changes and no temporary is left.
    EXPECT_NE(errorOf([&] {
                  appendImage(dir_ / "no-such-player", image_, out);
              }).find("no-such-player: cannot be read"),
              std::string::npos);
    EXPECT_EQ(read(out), (std::vector<uint8_t>{7, 7, 7}));
    // The output's directory does not exist.
    EXPECT_NE(errorOf([&] {
                  appendImage(player_, image_, dir_ / "missing" / "demo");
              }).find("cannot be written"),
              std::string::npos);
    // directory_iterator also lists names that begin with a dot, so a temporary left by either
    // failed call, or a newly made "missing" directory, would raise the count above 2.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
    EXPECT_EQ(entries, 2u);  // the player and the untouched output
}

// The real player made standalone: with no argument it plays (here: writes)
// its appended image, a file argument still wins, and a damaged copy is
// refused with one line and exit status 2.
TEST_F(AppendedImage, StandalonePlayerUsesItsImage) {
    const fs::path player = fs::path(INTRO_BINARY_DIR) / "introplay";
    if (!fs::exists(player)) GTEST_SKIP() << "introplay is not built";
    const fs::path demo = dir_ / "demo";
    appendImage(player, image_, demo);
    // Runs the copy inside dir_, so relative names land there, and returns its exit status, or -1
    // if the shell did not exit normally. Each run overwrites out.txt and err.txt, so they have to
    // be read before the next one.
    auto run = [&](const std::string& args) {
        const std::string command =
            "cd '" + dir_.string() + "' && ./demo " + args + " >out.txt 2>err.txt";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    ASSERT_EQ(run("--write-image appended.img"), 0);
    EXPECT_EQ(read(dir_ / "appended.img"), intro::imageToBytes(image_));

    host::saveImageFile(intro::makeDefaultImage(), dir_ / "given.img");
    ASSERT_EQ(run("given.img --write-image again.img"), 0);
    EXPECT_EQ(read(dir_ / "again.img"), intro::imageToBytes(intro::makeDefaultImage()));

    auto bytes = read(demo);
    // The byte just before the trailer is the last one of the image. Flipping its lowest bit
    // leaves the trailer intact, so the checksum has to catch it.
    bytes[bytes.size() - kTrailerSize - 1] ^= 1;
    // Writing over the existing file keeps its mode, so the damaged copy can still be executed.
    write(demo, bytes);
    EXPECT_EQ(run("--write-image damaged.img"), 2);
    const auto err = read(dir_ / "err.txt");
    const std::string message(err.begin(), err.end());
    // Named by the program's own file, not by the kernel's link to it.
    EXPECT_EQ(message.rfind("introplay: " + fs::canonical(demo).string() +
                                ": damaged appended image: its checksum is",
                            0),
              0u)
        << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    // The image is refused before the requested output file is made.
    EXPECT_FALSE(fs::exists(dir_ / "damaged.img"));
}

TEST(Crc32, KnownValue) {
    const std::string text = "123456789";
    // These nine digits are the customary check input for CRC-32, and the result is its well-known
    // check value. Another polynomial, bit order, start value or final inversion would give a
    // different number.
    EXPECT_EQ(crc32({reinterpret_cast<const uint8_t*>(text.data()), text.size()}), 0xCBF43926u);
}

}  // namespace
}  // namespace host
