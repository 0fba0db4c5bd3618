#include "host/run/session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "host/cli/introplay_app.h"
#include "host/files/image_files.h"
#include "host/outputs/event_log.h"
#include "host/outputs/run_outputs.h"
#include "image/default_image.h"
#include "pc/timeline.h"
#include "support/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using host::Session;

constexpr uint64_t kSecond = 1'000'000'000;

fs::path freshDir(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("session_test_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

using test_files::slurp;

// Every refresh's picture as the Session hands it out, as a digest.
class PictureDigests : public host::SessionObserver {
   public:
    void onPicture(const host::Picture& p) override {
        uint64_t h = 1469598103934665603ull ^ p.refresh;
        for (const uint32_t px : p.frame.pixels) h = (h ^ px) * 1099511628211ull;
        digests.push_back(h);
    }
    std::vector<uint64_t> digests;
};

struct Played {
    std::vector<uint64_t> pictures;
    std::vector<int16_t> sound;  // as the front end takes it
    std::vector<host::EnteredKey> keys;
    uint64_t endNs = 0;
    std::string out;
};

// One run: the outputs of the headless recorder into `dir`, driven in
// slices of the lengths `slice` gives (all at once when it gives kForever),
// with a key scheduled ahead at keyAtNs, or else pressed at the end of the
// first slice that ends past pressAfterNs.
template <typename Slices>
Played play(const intro::IntroImage& image, const fs::path& dir, std::optional<uint64_t> keyAtNs,
            uint64_t pressAfterNs, Slices slice) {
    host::Options o;
    o.wav = dir / "run.wav";
    o.events = dir / "run.jsonl";
    for (const double t : {0.5, 2.0, 3.3, 7.0, 30.0})
        o.screenshots.push_back(
            {static_cast<uint64_t>(t * kSecond), dir / ("at" + std::to_string(t) + ".png")});
    std::ostringstream out;
    Session session(image, host::defaultDosScreen());
    host::RunOutputs recorder(session.model(), o, out);
    session.addObserver(recorder, recorder.wants());
    PictureDigests pictures;
    session.addObserver(pictures, {true, false});
    session.setFrontEndWants({false, true});
    if (keyAtNs) session.scheduleKey(*keyAtNs);
    Played played;
    while (!session.ended()) {
        const uint64_t length = slice();
        session.runUntil(length == Session::kForever ? Session::kForever : session.now() + length);
        if (session.now() > pressAfterNs && session.keys().empty()) session.pressKey();
        session.takeSound(played.sound);
    }
    recorder.finish(session.now(), true, session.returnCode());
    played.pictures = pictures.digests;
    played.keys = session.keys();
    played.endNs = session.now();
    played.out = out.str();
    return played;
}

struct Case {
    const char* name;
    uint64_t keyAfterNs;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SlicedSessionTest : public ::testing::TestWithParam<Case> {};

// The same run in uneven slices (a nanosecond to a few refreshes), the key
// pressed by hand, against the headless player given that key's time on its
// command line: byte for byte the same files, pictures and sound.
TEST_P(SlicedSessionTest, GivesTheBytesOfTheHeadlessRunOfItsKeys) {
    const Case c = GetParam();
    const intro::IntroImage image =
        std::string(c.name) == "built-in"
            ? intro::makeDefaultImage()
            : host::loadImageFile(INTRO_BINARY_DIR "/examples/showcase.img");
    const fs::path sliced = freshDir(std::string(c.name) + "_sliced");
    const fs::path whole = freshDir(std::string(c.name) + "_whole");
    const fs::path cli = freshDir(std::string(c.name) + "_cli");

    uint64_t state = 12345;
    const Played bySlices = play(image, sliced, std::nullopt, c.keyAfterNs, [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const uint64_t r = state >> 33;
        switch (r % 4) {
            case 0:
                return 1 + r % 1000;  // inside one seam call's bus cost
            case 1:
                return 1 + r % 400'000;  // inside a refresh
            case 2:
                return 14'000'000 + r % 600'000;  // about one refresh
            default:
                return 1 + r % 60'000'000;  // up to four
        }
    });
    ASSERT_EQ(bySlices.keys.size(), 1u);
    EXPECT_GT(bySlices.pictures.size(), 100u);

    // The same key scheduled ahead, the whole run in one slice.
    const uint64_t keyNs = bySlices.keys[0].timeNs;
    const Played atOnce =
        play(image, whole, keyNs, Session::kForever, [] { return Session::kForever; });
    EXPECT_EQ(atOnce.keys, bySlices.keys);
    EXPECT_EQ(atOnce.pictures, bySlices.pictures);
    EXPECT_EQ(atOnce.sound, bySlices.sound);
    EXPECT_EQ(atOnce.endNs, bySlices.endNs);
    std::ostringstream out, err;
    std::vector<std::string> args = {"--headless",
                                     "--key-at",
                                     host::secondsText(keyNs),
                                     "--wav",
                                     (cli / "run.wav").string(),
                                     "--events",
                                     (cli / "run.jsonl").string()};
    for (const double t : {0.5, 2.0, 3.3, 7.0, 30.0}) {
        args.push_back("--screenshot");
        args.push_back(host::secondsText(static_cast<uint64_t>(t * kSecond)) + ":" +
                       (cli / ("at" + std::to_string(t) + ".png")).string());
    }
    if (std::string(c.name) != "built-in")
        args.insert(args.begin(), INTRO_BINARY_DIR "/examples/showcase.img");
    ASSERT_EQ(host::runIntroplay(args, out, err), 0) << err.str();

    EXPECT_NE(out.str().find(bySlices.out), std::string::npos);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(cli)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(slurp(sliced / name), slurp(entry.path())) << name;
        ++files;
    }
    EXPECT_EQ(files, 7u);
    // The front end's own sound is the stream the WAV holds.
    const std::string wav = slurp(cli / "run.wav");
    ASSERT_EQ(wav.size(), 44 + 2 * bySlices.sound.size());
    EXPECT_EQ(std::memcmp(wav.data() + 44, bySlices.sound.data(), wav.size() - 44), 0);
    fs::remove_all(sliced);
    fs::remove_all(whole);
    fs::remove_all(cli);
}

INSTANTIATE_TEST_SUITE_P(Images, SlicedSessionTest,
                         ::testing::Values(Case{"built-in", 3 * kSecond},
                                           Case{"showcase", 9 * kSecond}),
                         [](const auto& test) {
                             return std::string(test.param.name) == "built-in" ? "BuiltIn"
                                                                               : "Showcase";
                         });

TEST(SessionTest, ARunStandsWhereItWasAskedToAndItsPicturesFollow) {
    Session session(intro::makeDefaultImage(), host::defaultDosScreen());
    session.setFrontEndWants({true, false});
    EXPECT_EQ(session.latestPicture(), nullptr);
    EXPECT_EQ(session.nextPictureNs(), pc::pictureCompleteNs(0x03, 0));

    session.runUntil(pc::pictureCompleteNs(0x03, 5));
    EXPECT_EQ(session.now(), pc::pictureCompleteNs(0x03, 5));
    ASSERT_NE(session.latestPicture(), nullptr);
    EXPECT_EQ(session.latestPicture()->refresh, 5u);
    EXPECT_EQ(session.latestPicture()->timeNs, pc::pictureCompleteNs(0x03, 5));
    EXPECT_EQ(session.nextPictureNs(), pc::pictureCompleteNs(0x03, 6));

    session.runUntil(pc::pictureCompleteNs(0x03, 6) - 1);  // a nanosecond short of the next
    EXPECT_EQ(session.latestPicture()->refresh, 5u);
    EXPECT_EQ(session.nextPictureNs(), pc::pictureCompleteNs(0x03, 6));
    session.runUntil(kSecond / 100);  // time does not go back
    EXPECT_EQ(session.now(), pc::pictureCompleteNs(0x03, 6) - 1);
    EXPECT_FALSE(session.ended());

    // The pictures come with their indexed form: the DOS screen's cells,
    // then the graphics screen's colour numbers and palette.
    const pc::Frame& text = session.latestPicture()->frame;
    EXPECT_TRUE(text.textMode);
    EXPECT_EQ(text.cells.size(), 80u * 25u);
    EXPECT_EQ(text.cells[0].character, 'C');  // C:\>CD INTROS
    EXPECT_EQ(text.colours.size(), 16u);
    session.runUntil(3 * kSecond);
    const pc::Frame& graphics = session.latestPicture()->frame;
    ASSERT_FALSE(graphics.textMode);
    ASSERT_EQ(graphics.indices.size(), 320u * 200u);
    ASSERT_EQ(graphics.colours.size(), 256u);
    EXPECT_TRUE(graphics.indexedExact);
    for (size_t i = 0; i < graphics.indices.size(); i += 997)
        EXPECT_EQ(graphics.pixels[i], graphics.colours[graphics.indices[i]]) << i;
    // Left in the middle of the run: the Session goes, its engine's stack with it.
}

// Refreshes and their pictures as an observer is told them.
class RefreshCount : public host::SessionObserver {
   public:
    bool wantsPicture(uint64_t) override { return true; }
    void onRefresh(uint64_t, uint64_t) override { ++refreshes; }
    void onSound(std::span<const int16_t> samples) override { samples_ += samples.size(); }
    size_t refreshes = 0;
    size_t samples_ = 0;
};

// After the end the display goes on refreshing the text screen the intro
// left, for the front end: its pictures follow time, 16 refreshes apart they
// differ in the cursor's cell alone, and observers are told nothing more.
TEST(SessionTest, AnEndedRunGoesOnShowingWhatItLeftAndTakesNoMoreKeys) {
    Session session(intro::makeDefaultImage(), host::defaultDosScreen());
    session.setFrontEndWants({true, true});
    RefreshCount observer;
    session.addObserver(observer, {false, true});
    session.scheduleKey(2 * kSecond);
    session.runUntil(Session::kForever);
    ASSERT_TRUE(session.ended());
    EXPECT_EQ(session.returnCode(), 0);
    const uint64_t end = session.now();
    EXPECT_GT(end, 2 * kSecond);
    EXPECT_EQ(session.endNs(), end);
    EXPECT_EQ(session.model().now(), end);
    ASSERT_NE(session.latestPicture(), nullptr);
    EXPECT_EQ(session.latestPicture()->frame.width, 720);  // the text screen and its banner
    EXPECT_EQ(session.latestPicture()->timeNs, end);
    EXPECT_FALSE(session.pressKey());
    const size_t refreshesAtEnd = observer.refreshes, samplesAtEnd = observer.samples_;
    std::vector<int16_t> sound;
    session.takeSound(sound);

    const uint64_t refreshNs = pc::later({}, pc::scanLineLength(0x03), 449).ns;
    session.runUntil(end + kSecond);
    EXPECT_EQ(session.now(), end + kSecond);
    EXPECT_EQ(session.endNs(), end);
    const host::Picture first = *session.latestPicture();
    EXPECT_LE(first.timeNs, end + kSecond);
    EXPECT_GT(first.timeNs + refreshNs, end + kSecond);
    EXPECT_GT(session.nextPictureNs(), end + kSecond);
    EXPECT_LE(session.nextPictureNs(), first.timeNs + refreshNs + 1);
    session.runUntil(end + kSecond + 16 * refreshNs);
    const host::Picture second = *session.latestPicture();
    EXPECT_EQ(second.refresh, first.refresh + 16);
    session.runUntil(end + kSecond + 32 * refreshNs);
    EXPECT_EQ(session.latestPicture()->frame.pixels, first.frame.pixels);

    const int row = session.model().vga().cursorRow(), column = session.model().vga().cursorColumn();
    size_t differing = 0;
    for (size_t i = 0; i < first.frame.pixels.size(); ++i) {
        if (first.frame.pixels[i] == second.frame.pixels[i]) continue;
        ++differing;
        const int x = static_cast<int>(i % 720), y = static_cast<int>(i / 720);
        EXPECT_EQ(x / 9, column) << x << "," << y;
        EXPECT_EQ(y / 16, row) << x << "," << y;
    }
    EXPECT_GT(differing, 0u);

    // The speaker as it was left (silent) sounds on for the front end.
    session.takeSound(sound);
    EXPECT_GT(sound.size(), size_t{host::kSampleRate});
    EXPECT_EQ(observer.refreshes, refreshesAtEnd);
    EXPECT_EQ(observer.samples_, samplesAtEnd);
    session.runUntil(Session::kForever);  // nothing to wait for
    EXPECT_EQ(session.now(), end + kSecond + 32 * refreshNs);
    EXPECT_EQ(session.keys().size(), 1u);
}

TEST(SessionTest, WhatAnObserverThrowsEndsTheRunAndComesOutOfRunUntil) {
    struct Failing : host::SessionObserver {
        void onRefresh(uint64_t, uint64_t index) override {
            if (index == 30) throw std::runtime_error("disk full");
        }
    } failing;
    Session session(intro::makeDefaultImage(), host::defaultDosScreen());
    session.addObserver(failing);
    EXPECT_THROW(session.runUntil(kSecond), std::runtime_error);
    EXPECT_NO_THROW(session.runUntil(2 * kSecond));
    EXPECT_FALSE(session.ended());
}

}  // namespace
