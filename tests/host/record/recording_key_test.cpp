// F9's recording, started and stopped while a run plays: the file holds the
// stretch between the two presses, on the run's own time and sound.
#include "host/window/recording_key.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "host/files/image_files.h"
#include "host/record/decoded_media.h"
#include "host/record/frame_timing.h"
#include "host/record/recording.h"
#include "host/run/text_screen.h"

namespace {

namespace fs = std::filesystem;
namespace rec = host::record;

// Added before the run starts, so an index into samples is also the sample's number in the run.
class Sound : public host::SessionObserver {
   public:
    void onSound(std::span<const int16_t> s) override {
        samples.insert(samples.end(), s.begin(), s.end());
    }
    std::vector<int16_t> samples;
};

TEST(RecordingKeyTest, F9RecordsTheStretchBetweenItsPressesAndTheRunsEndEndsIt) {
    const fs::path dir = fs::temp_directory_path() / ("introplay_f9_" + std::to_string(::getpid()));
    // The directory must start out empty, since the messages expected below count the files from
    // 0001.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ostringstream messages;
    host::window::RecordingKey key(dir, messages);
    const intro::IntroImage image = host::loadImageFile(INTRO_BINARY_DIR "/examples/showcase.img");
    host::Session session(image, host::defaultDosScreen());
    // This key falls at 5 s, inside the second recording, which starts at 4.6 s.
    session.scheduleKey(5'000'000'000);
    Sound sound;
    session.addObserver(sound, {false, true});
    key.watch(session);

    // One through the tune (from 3.19 s).
    session.runUntil(3'300'000'000);
    // A press takes effect at the time the session has reached, so these two, at 3.3 s and 4.3 s,
    // give the 1.0 s in the message.
    key.toggle();
    session.runUntil(4'300'000'000);
    key.toggle();
    // A second one runs to the intro's end, with its tail.
    session.runUntil(4'600'000'000);
    key.toggle();
    session.runUntil(host::Session::kForever);
    ASSERT_TRUE(session.ended());
    // No press stops the second recording. Its "saved" line and its file are checked below, so
    // finish comes before both.
    key.finish();
    EXPECT_EQ(
        messages.str(),
        "introplay: recording to introplay-0001.mp4 (F9 stops)\n"
        "introplay: recording saved as introplay-0001.mp4 (1.0 s)\n"
        "introplay: recording to introplay-0002.mp4 (F9 stops)\n"
        "introplay: recording saved as introplay-0002.mp4 (" +
            [&] {
                char s[16];
                // The length depends on when the intro ends, so it is worked out here: from the
                // press at 4.6 s to the session's end, plus the tail, to one decimal as in the
                // message.
                std::snprintf(s, sizeof s, "%.1f",
                              double(session.now() - 4'600'000'000 + rec::kDefaultTailNs) * 1e-9);
                return std::string(s);
            }() +
            " s)\n");

    const auto first = record_test::decodeMedia(dir / "introplay-0001.mp4");
    EXPECT_EQ(first.videoCodec, "h264");
    // One second with no tail, because a press ended this recording while the run was still going.
    EXPECT_EQ(first.pictures, rec::unitsCeil(1'000'000'000, rec::kDisplayRate));
    // The sound from the moment of the first press on.
    const uint64_t from = rec::nearestSample(3'300'000'000);
    // Stops the test here if there is too little sound to line up with the run's.
    ASSERT_GT(first.samples.size(), 40000u);
    // The recorded sound may sit up to 48 samples to either side of its place in the run.
    EXPECT_LE(std::abs(record_test::bestLag(first.samples, sound.samples, from)), 48);
    const auto second = record_test::decodeMedia(dir / "introplay-0002.mp4");
    // Here the run's end closed the recording, so the tail counts towards the pictures, and the
    // number is rounded up.
    EXPECT_EQ(second.pictures, rec::unitsCeil(session.now() - 4'600'000'000 + rec::kDefaultTailNs,
                                              rec::kDisplayRate));
    fs::remove_all(dir);
}

}  // namespace
