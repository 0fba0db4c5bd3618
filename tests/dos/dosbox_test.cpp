// The DOS program introbuild makes, run to its end in DOSBox: the picture as
// the headless player shows it, the band and its text moving, the song's
// pitches in order, the banner on the text screen, the one carriage return on
// standard output and return code 0; a damaged copy refused in one line with
// return code 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dos/dosbox_run.h"
#include "dos/program_header.h"
#include "host/dos/program_writer.h"
#include "host/files/image_files.h"
#include "image/layout.h"
#include "support/file_bytes.h"
#include "support/png_read.h"
#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using dosbox_run::DosboxRun;

constexpr int kWidth = 320, kHeight = 200;
// The band is at most this tall: its work area holds 11,152 bytes in rows of 320.
constexpr int kBandRows = static_cast<int>(intro::layout::kBandWorkSize / kWidth) + 1;

const fs::path kBinaries = INTRO_BINARY_DIR;
constexpr uint8_t kCycleOff = 2;  // a cycling slot's direction: 0 up, 1 down, 2 off

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The colours a cycling slot of the image moves: those that may differ
// between two moments of the same run.
std::set<uint8_t> cycledColours(const intro::IntroImage& image) {
    using namespace intro::layout;
    std::set<uint8_t> colours;
    for (unsigned slot = 0; slot < kCycleSlots; ++slot) {
        if (kCycleDirection.get(image, slot) == kCycleOff) continue;
        const uint8_t first = kCycleFirst.get(image, slot), last = kCycleLast.get(image, slot);
        uint8_t c = first;
        do colours.insert(c); while (c++ != last);
    }
    return colours;
}

// Rows of `shot` with a pixel unlike `reference`'s, leaving out the pixels
// whose picture colour cycles.
std::vector<int> differingRows(const test_png::Picture& shot, const test_png::Picture& reference,
                               const intro::IntroImage& image, const std::set<uint8_t>& cycled) {
    std::vector<int> rows;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (cycled.count(image.u8(intro::layout::kPicturePixels + kWidth * y + x))) continue;
            if (shot.pixels[kWidth * y + x] != reference.pixels[kWidth * y + x]) {
                rows.push_back(y);
                break;
            }
        }
    return rows;
}

// Whether `rows` fit in at most `windows` blocks of kBandRows rows (the band
// where one run shows it and where the other does).
bool withinBands(const std::vector<int>& rows, int windows) {
    int used = 0;
    for (size_t i = 0; i < rows.size();) {
        const int top = rows[i];
        if (++used > windows) return false;
        while (i < rows.size() && rows[i] < top + kBandRows) ++i;
    }
    return true;
}

// The pitches the speaker plays, from the events of a headless run.
std::vector<double> expectedPitches(const std::string& events) {
    std::vector<double> pitches;
    const std::regex on(R"("type": "speaker", "gate": 3, "divisor": (\d+))");
    for (std::sregex_iterator i(events.begin(), events.end(), on), end; i != end; ++i)
        pitches.push_back(1193180.0 / std::stod((*i)[1]));
    return pitches;
}

// The notes of a 16-bit PCM WAV: each stretch of sound, parted by silence,
// with its pitch from the rising crossings of its middle level.
std::vector<double> heardPitches(const fs::path& wav) {
    const std::string b = test_files::slurp(wav);
    std::vector<double> notes;
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0) return notes;
    const auto u16 = [&](size_t at) { return unsigned(uint8_t(b[at])) | unsigned(uint8_t(b[at + 1])) << 8; };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    const unsigned channels = u16(22), rate = u32(24);
    size_t at = 12, data = 0, size = 0;
    while (at + 8 <= b.size()) {
        const size_t length = u32(at + 4);
        if (b.compare(at, 4, "data") == 0) {
            data = at + 8;
            size = std::min(length, b.size() - data);
            break;
        }
        at += 8 + length;
    }
    std::vector<int> s;
    for (size_t i = data; i + 2 * channels <= data + size; i += 2 * channels)
        s.push_back(int16_t(u16(i)));
    // 5 ms blocks: sounding when the level swings.
    const size_t block = rate / 200;
    std::vector<bool> sounding;
    for (size_t i = 0; i + block <= s.size(); i += block) {
        const auto [lo, hi] = std::minmax_element(s.begin() + long(i), s.begin() + long(i + block));
        sounding.push_back(*hi - *lo > 2000);
    }
    for (size_t i = 0; i < sounding.size();) {
        if (!sounding[i]) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < sounding.size() && sounding[j]) ++j;
        if (j - i >= 6) {  // 30 ms and more: a note, not a click
            const auto first = s.begin() + long(i * block), last = s.begin() + long(j * block);
            const auto [lo, hi] = std::minmax_element(first, last);
            const int middle = (*lo + *hi) / 2;
            std::vector<size_t> rises;
            for (auto k = first + 1; k != last; ++k)
                if (*(k - 1) < middle && *k >= middle) rises.push_back(size_t(k - s.begin()));
            if (rises.size() >= 3)
                notes.push_back(double(rises.size() - 1) * rate / double(rises.back() - rises.front()));
        }
        i = j;
    }
    return notes;
}

// Every vector the program took (INT 1Ch, INT 0Dh, INT 23h) is back as it
// was, and so are the timer's and the keyboard's.
void expectVectorsRestored(const DosboxRun& dos) {
    const std::string before = dos.vectorsBefore();
    EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 5) << before;
    EXPECT_EQ(dos.vectorsAfter(), before);
}

class DosboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!host::dos::dosPlayerBuiltIn()) GTEST_SKIP() << "the DOS player is not built (no clang, ld.lld or nasm)";
        if (!dosbox_run::dosboxAvailable())
            GTEST_SKIP() << "dosbox, Xvfb or xdotool is not installed (tools/ensure-deps.sh --tests installs them)";
        dir_ = freshTestDirectory("introplay-dosbox");
    }
    void TearDown() override {
        if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
    }
    fs::path path(const std::string& name) const { return dir_ / name; }
    // The DOS program of `image`, made by introbuild.
    fs::path program(const fs::path& image) const {
        const fs::path exe = path("PROG.EXE");
        EXPECT_TRUE(run(quoted(kBinaries / "introbuild") + " dos " + quoted(image) + " -o " + quoted(exe)));
        return exe;
    }

    // Plays `image` in DOSBox to its end on `keys`, and checks it against the
    // headless player's run of the same image.
    void playsAsTheHeadlessPlayer(const fs::path& image, bool hasBandAndSong, const std::string& keys) {
        ASSERT_TRUE(run(quoted(kBinaries / "introplay") + " " + quoted(image) +
                        " --headless --key-at 12 --screenshot 9:" + quoted(path("reference.png")) +
                        " --events " + quoted(path("events.jsonl")) + " --text-screen " +
                        quoted(path("text.txt")) + " > /dev/null"));
        const intro::IntroImage img = host::loadImageFile(image);
        const test_png::Picture reference = test_png::readPng(path("reference.png").string());
        ASSERT_TRUE(reference.ok);
        const std::set<uint8_t> cycled = cycledColours(img);

        DosboxRun dos(dir_, program(image));
        ASSERT_TRUE(dos.running()) << dos.log();
        ASSERT_TRUE(dos.startWave());

        // Pixels of the band's text: unlike the bare picture, where it is not cycled.
        const auto textPixels = [&](const test_png::Picture& p) {
            int count = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const uint8_t c = img.u8(intro::layout::kPicturePixels + kWidth * y + x);
                    const auto level = [&](size_t i) { return uint32_t((img.u8(i) << 2) | (img.u8(i) >> 4)); };
                    const size_t at = intro::layout::kPicturePalette + 3 * c;
                    const uint32_t colour = level(at) << 16 | level(at + 1) << 8 | level(at + 2);
                    count += !cycled.count(c) && p.pixels[kWidth * y + x] != colour;
                }
            return count;
        };

        // Once the opening is over, the picture stands as the headless
        // player shows it but for the band's rows and the cycled colours;
        // captures go on until two in a row are so, the first with text in
        // the band when the image has one.
        std::vector<test_png::Picture> shown;
        std::vector<int> lastRows;
        const auto start = std::chrono::steady_clock::now();
        const auto enough = [&] {
            return shown.size() >= 2 && (!hasBandAndSong || textPixels(shown[shown.size() - 2]) > 300);
        };
        while (!enough() && std::chrono::steady_clock::now() - start < 40s) {
            const fs::path shot = dos.capture();
            ASSERT_FALSE(shot.empty()) << dos.log();
            const test_png::Picture p = test_png::readPng(shot.string());
            if (!p.ok || p.width != kWidth || p.height != kHeight) continue;  // still the text screen
            lastRows = differingRows(p, reference, img, cycled);
            if (withinBands(lastRows, 2))
                shown.push_back(p);
            else
                shown.clear();
        }
        ASSERT_TRUE(enough()) << "no two pictures like the headless one" << (hasBandAndSong ? " with text" : "")
                              << "; rows differing in the last: " << lastRows.size();
        if (hasBandAndSong) {
            // The band's text moves from one capture to the next.
            EXPECT_FALSE(differingRows(shown[shown.size() - 1], shown[shown.size() - 2], img, cycled).empty())
                << "the band stands still";
            // Some of the song, then the key.
            std::this_thread::sleep_for(3s);
        }
        ASSERT_TRUE(dos.stopWave());
        ASSERT_TRUE(dos.key(keys));
        ASSERT_TRUE(dos.ended(30s)) << dos.log();

        EXPECT_EQ(dos.out(), "\r");
        EXPECT_EQ(dos.exitCode(), "0");
        expectVectorsRestored(dos);
        const std::string headlessScreen = test_files::slurp(path("text.txt"));
        const std::string banner = headlessScreen.substr(0, headlessScreen.find('\n'));
        const std::string dosScreen = dos.textScreen();
        ASSERT_FALSE(banner.empty());
        EXPECT_EQ(dosScreen.substr(0, banner.size()), banner) << dosScreen.substr(0, 82);

        if (hasBandAndSong) {
            const std::vector<double> want = expectedPitches(test_files::slurp(path("events.jsonl")));
            const std::vector<double> heard = heardPitches(dos.wave());
            ASSERT_GE(heard.size(), 8u) << "notes heard in " << dos.wave();
            ASSERT_GE(want.size(), heard.size());
            for (size_t i = 0; i < 8; ++i)
                EXPECT_NEAR(heard[i], want[i], want[i] * 0.02) << "note " << i;
        }
    }

    fs::path dir_;
};

TEST_F(DosboxTest, TheBuiltInImagePlaysToItsEnd) {
    const fs::path image = path("builtin.img");
    ASSERT_TRUE(run(quoted(kBinaries / "introplay") + " --write-image " + quoted(image)));
    // Ctrl+C ends it as any key does, not DOS's way: the run still ends as
    // its own, with the one character and return code 0.
    playsAsTheHeadlessPlayer(image, false, "ctrl+c");
}

TEST_F(DosboxTest, TheShowcasePlaysToItsEndWithItsBandAndSong) {
    playsAsTheHeadlessPlayer(kBinaries / "examples/showcase.img", true, "space");
}

// Every byte of the image inside the program is checked before anything is
// touched: one line, return code 1.
TEST_F(DosboxTest, ADamagedProgramRefusesToPlay) {
    const fs::path image = path("builtin.img");
    ASSERT_TRUE(run(quoted(kBinaries / "introplay") + " --write-image " + quoted(image)));
    const fs::path exe = program(image);
    std::string bytes = test_files::slurp(exe);
    const auto player = host::dos::playerProgram();
    intro::dos::ProgramHeader h;
    std::memcpy(&h, player.data() + intro::dos::kProgramHeaderOffset, sizeof h);
    bytes[32 + h.imageStart + 5000] ^= 0x40;
    const fs::path damaged = path("DAMAGED.EXE");
    std::ofstream(damaged, std::ios::binary) << bytes;

    DosboxRun dos(dir_, damaged);
    ASSERT_TRUE(dos.running()) << dos.log();
    ASSERT_TRUE(dos.ended(30s)) << dos.log();
    // On the screen (standard error), naming the program; nothing on standard output.
    EXPECT_NE(dos.textScreen().find("C:\\PROG.EXE: the image in this program is damaged (its checksum does not match)"),
              std::string::npos)
        << dos.textScreen();
    EXPECT_EQ(dos.out(), "");
    EXPECT_EQ(dos.exitCode(), "1");
    expectVectorsRestored(dos);
}

}  // namespace
