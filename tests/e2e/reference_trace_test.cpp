// The reference trace: the built-in intro and the showcase, each played with
// a key, as recorded in tests/reference/ (see its README). Any change of what
// the player shows or sounds shows up here, to be looked at and then either
// mended or recorded anew with tools/update-reference-trace.sh.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/cli/options.h"
#include "host/files/image_files.h"
#include "host/outputs/run_outputs.h"
#include "host/run/session.h"
#include "host/run/text_screen.h"
#include "image/default_image.h"
#include "support/file_bytes.h"
#include "support/fnv_hash.h"
#include "support/png_read.h"

namespace {

namespace fs = std::filesystem;

// Plays each listed run to its end in a host::Session that two observers watch: a RunOutputs for
// the events and screenshots, and a TraceWatch that reduces pictures and sound to hashes.
// makeTrace puts what both gathered, and the text screen left at the end, into one folder. The
// test aims makeTrace at the reference folder itself when recording anew. Otherwise it aims it at
// a temporary folder, then compares the two by file names, by pixels for PNGs and by first
// differing line for the rest.
constexpr uint64_t kSecond = 1'000'000'000;

struct TraceRun {
    const char* name;   // its folder in tests/reference
    const char* image;  // a file in the build tree; null: the built-in image
    uint64_t keyNs;
    std::vector<uint64_t> screenshotsNs;  // chosen moments: entry, opening, main loop, exit, end
};

const std::vector<TraceRun>& traceRuns() {
    static const std::vector<TraceRun> runs = {
        {"builtin",
         nullptr,
         8 * kSecond,
         {300'000'000, 1'500'000'000, 5 * kSecond, 8'400'000'000, 10 * kSecond}},
        {"showcase",
         INTRO_BINARY_DIR "/examples/showcase.img",
         12 * kSecond,
         {400'000'000, 2 * kSecond, 7 * kSecond, 12'500'000'000, 15 * kSecond}},
    };
    return runs;
}

// Whole seconds and remainder are split in integers, so nothing is rounded: 1'500'000'000 gives
// "1.500000000". makeTrace relies on there being exactly nine decimals when it shortens this for
// file names.
std::string seconds(uint64_t ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%09llu", static_cast<unsigned long long>(ns / kSecond),
                  static_cast<unsigned long long>(ns % kSecond));
    return text;
}

// Each picture hashed as it is complete, equal neighbours in one line; the
// sound in one-second pieces.
class TraceWatch : public host::SessionObserver {
   public:
    void onPicture(const host::Picture& picture) override {
        const pc::Frame& f = picture.frame;
        const int size[2] = {f.width, f.height};
        // The hash of width and height is the start value for the pixels, so a 2 x 3 and a 3 x 2
        // picture of the same six pixels still differ.
        const uint64_t hash = test_hash::fnv1a64Words(f.pixels.data(), f.pixels.size(),
                                                      test_hash::fnv1a64Words(size, 2));
        // Only the latest entry is compared, so pictures A A B A give three lines with counts 2,
        // 1, 1. The line keeps the refresh and time of its first picture.
        if (!pictures_.empty() && pictures_.back().hash == hash) {
            ++pictures_.back().count;
        } else {
            pictures_.push_back({picture.refresh, 1, picture.timeNs, hash});
        }
    }
    void onSound(std::span<const int16_t> samples) override {
        for (const int16_t s : samples) {
            const uint16_t sample = static_cast<uint16_t>(s);
            // The hash is carried on sample by sample, so how the sound is split among calls does
            // not change the result.
            soundHash_ = test_hash::fnv1a64Words(&sample, 1, soundHash_);
            if (++soundSamples_ == host::kSampleRate) endSecond();
        }
    }

    std::string picturesText() const {
        std::ostringstream out;
        out << "# refresh, count, complete at (s), picture (FNV-1a 64 of width, height, 0xRRGGBB "
               "pixels)\n";
        for (const Run& r : pictures_)
            out << r.first << ' ' << r.count << ' ' << seconds(r.timeNs) << ' ' << hex(r.hash)
                << '\n';
        return out.str();
    }
    // Closes the last, shorter second first, which is why this is not const. Sound that stops
    // exactly on a second leaves no samples over and adds no empty line, and neither does a second
    // call.
    std::string soundText() {
        if (soundSamples_ > 0) endSecond();
        std::ostringstream out;
        out << "# second, samples, sound (FNV-1a 64 by words of the 16-bit samples at 48 kHz)\n";
        for (size_t i = 0; i < seconds_.size(); ++i)
            out << i << ' ' << seconds_[i].first << ' ' << hex(seconds_[i].second) << '\n';
        return out.str();
    }

   private:
    struct Run {
        uint64_t first, count, timeNs, hash;
    };
    static std::string hex(uint64_t v) {
        // Sixteen digits and the terminator; leading zeros are kept, so hashes have one width.
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
        return text;
    }
    void endSecond() {
        seconds_.emplace_back(soundSamples_, soundHash_);
        soundSamples_ = 0;
        // Each second starts from a fresh hash, so a change within one second alters that line
        // alone and the trace shows when it happened.
        soundHash_ = test_hash::kFnvStart;
    }

    std::vector<Run> pictures_;
    std::vector<std::pair<uint64_t, uint64_t>> seconds_;
    uint64_t soundSamples_ = 0, soundHash_ = test_hash::kFnvStart;
};

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Plays the run as `introplay --headless --key-at ... --events ...
// --screenshot ...` does, into `dir`.
void makeTrace(const TraceRun& run, const fs::path& dir) {
    const intro::IntroImage image =
        run.image ? host::loadImageFile(run.image) : intro::makeDefaultImage();
    host::Options options;
    options.events = dir / "events.jsonl";
    for (const uint64_t t : run.screenshotsNs) {
        const std::string s = seconds(t);
        // Cutting six of the nine decimals leaves milliseconds, so two moments within the same
        // millisecond would share a file name.
        options.screenshots.push_back(
            {t, dir / ("at-" + s.substr(0, s.size() - 6) + "s.png")});  // at-1.500s.png
    }
    host::Session session(image, host::defaultDosScreen());
    // Scheduled before the run, since runUntil below is given no stopping time at which a key
    // could still be added.
    session.scheduleKey(run.keyNs);
    std::ostringstream out;
    host::RunOutputs recorder(session.model(), options, out);
    session.addObserver(recorder, recorder.wants());
    TraceWatch watch;
    session.addObserver(watch, {true, true});
    session.runUntil(host::Session::kForever);
    // ASSERT macros return from the function they stand in, so makeTrace has to return void.
    ASSERT_TRUE(session.ended());
    recorder.finish(session.now(), session.ended(), session.returnCode());
    writeText(dir / "pictures.txt", watch.picturesText());
    writeText(dir / "sound.txt", watch.soundText());
    writeText(dir / "text-screen.txt", host::textScreenUtf8(session.model().vga()));
}

using test_files::slurp;

// Bare names in a sorted set, so two folders compare equal whatever their paths or listing order.
std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Where two texts part: the first differing line of each.
std::string firstDifference(const std::string& want, const std::string& got) {
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la)),
                   moreB = static_cast<bool>(std::getline(b, lb));
        // Must come before the next test, which would otherwise report a difference where both
        // texts end together. A text that is merely shorter shows as "(end)" on its side.
        if (!moreA && !moreB) return "";
        if (!moreA || !moreB || la != lb)
            return "line " + std::to_string(line) + ": recorded \"" + (moreA ? la : "(end)") +
                   "\", now \"" + (moreB ? lb : "(end)") + "\"";
    }
}

const char* const kHowToUpdate =
    "\nIf the change is meant, record the trace anew with tools/update-reference-trace.sh and say "
    "in "
    "the commit why what is shown or heard changed.";

TEST(ReferenceTrace, TheBuiltInIntroAndTheShowcasePlayAsRecorded) {
    // Being set is enough: an empty value or "0" records too.
    const bool update = std::getenv("INTRO_UPDATE_REFERENCE") != nullptr;
    for (const TraceRun& run : traceRuns()) {
        SCOPED_TRACE(run.name);
        const fs::path reference = fs::path(INTRO_SOURCE_DIR) / "tests" / "reference" / run.name;
        if (update) {
            // Emptied first, so that files a run no longer makes do not linger in the reference.
            fs::remove_all(reference);
            fs::create_directories(reference);
            makeTrace(run, reference);
            continue;
        }
        // Process id and run name keep test processes running side by side out of each other's
        // folders.
        const fs::path now = fs::temp_directory_path() /
                             ("reference_trace_" + std::to_string(::getpid()) + "_" + run.name);
        fs::remove_all(now);
        fs::create_directories(now);
        makeTrace(run, now);
        ASSERT_TRUE(fs::is_directory(reference)) << reference << " is missing." << kHowToUpdate;
        EXPECT_EQ(filesIn(reference), filesIn(now)) << kHowToUpdate;
        for (const std::string& name : filesIn(reference)) {
            // The comparison of names above has already reported a file missing here.
            if (!fs::exists(now / name)) continue;
            const std::string where = "tests/reference/" + std::string(run.name) + "/" + name;
            if (fs::path(name).extension() == ".png") {
                // Compared as pictures: the PNG encoder may change, the picture may not.
                const auto want = test_png::readPng((reference / name).string());
                const auto got = test_png::readPng((now / name).string());
                ASSERT_TRUE(want.ok) << where;
                EXPECT_TRUE(got.ok && got.width == want.width && got.height == want.height &&
                            got.pixels == want.pixels)
                    << where << " is not the picture this run shows." << kHowToUpdate;
            } else {
                const std::string difference =
                    firstDifference(slurp(reference / name), slurp(now / name));
                EXPECT_TRUE(difference.empty())
                    << where << " differs from this run at " << difference << kHowToUpdate;
            }
        }
        fs::remove_all(now);
    }
    // Nothing was compared while recording, so the test ends as skipped instead of passed.
    if (update) GTEST_SKIP() << "reference trace recorded in tests/reference";
}

}  // namespace
