// Recordings read back with FFmpeg's libraries: the lossless formats give
// exactly the display's pictures (scaled as the format scales) and the
// speaker's samples, the lossy ones come close and line up, and every format
// keeps one frame size through the switches of screen.
#include "host/record/recording.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>

#include "host/files/atomic_output.h"
#include "host/record/decoded_media.h"
#include "host/record/frame_timing.h"
#include "host/record/recorded_run.h"
#include "support/test_directory.h"

namespace record_test {
namespace {

namespace fs = std::filesystem;
namespace rec = host::record;

// A short run: the entry effect on the DOS screen, the opening, the tune from
// 3.19 s, a key at 3.5 s, the exit fade, the text screen held for the tail.
constexpr uint64_t kKeyNs = 3'500'000'000;
constexpr uint64_t kTailNs = 500'000'000;

class RecordingTest : public ::testing::Test {
   protected:
    void SetUp() override {
        dir_ = freshTestDirectory("introplay_record");
    }
    void TearDown() override { fs::remove_all(dir_); }

    rec::RecordSettings settings(const std::string& name, host::Size size) {
        rec::RecordSettings s;
        s.file = dir_ / name;
        s.format = &rec::recordFormatFor(s.file);
        s.size = size;
        s.tailNs = kTailNs;
        return s;
    }
    // Nothing but the recording is left in the directory.
    void expectOnly(const fs::path& file) {
        for (const auto& entry : fs::directory_iterator(dir_)) EXPECT_EQ(entry.path(), file);
    }

    fs::path dir_;
};

// Frame n of a video is at n refreshes of the display from the run's start.
uint64_t frameNs(size_t n) { return rec::unitsToNs(n, rec::kDisplayRate); }

TEST_F(RecordingTest, LosslessVideoHoldsEveryRefreshAndSampleExactly) {
    const auto s = settings("run.mkv", {320, 240});
    const RecordedRun run = recordShowcase(s, kKeyNs);
    size_t index = 0;
    const DecodedMedia media = decodeMedia(s.file, [&](const DecodedPicture& p) {
        ASSERT_EQ(p.width, 320);
        ASSERT_EQ(p.height, 240);
        ASSERT_EQ(p.pixels, sharpScaled(run.shownAt(frameNs(index)), 320, 240))
            << "frame " << index;
        ++index;
    });
    EXPECT_EQ(media.videoCodec, "ffv1");
    EXPECT_EQ(media.audioCodec, "flac");
    // A frame at every refresh's instant before the end.
    const uint64_t frames = rec::unitsCeil(run.endNs, rec::kDisplayRate);
    EXPECT_EQ(media.pictures, frames);
    EXPECT_NEAR(media.duration, double(frameNs(frames)) * 1e-9, 0.002);
    // The sound is the --wav's from sample 0, then silence as long as the frames.
    ASSERT_EQ(media.samples.size(), rec::nearestSample(frameNs(frames)));
    for (size_t i = 0; i < media.samples.size(); ++i)
        ASSERT_EQ(media.samples[i], i < run.wav.size() ? run.wav[i] : 0) << "sample " << i;
    expectOnly(s.file);
}

TEST_F(RecordingTest, LossyVideoComesCloseAndItsSoundLinesUp) {
    for (const char* name : {"run.mp4", "run.webm"}) {
        SCOPED_TRACE(name);
        const auto s = settings(name, {640, 480});
        const RecordedRun run = recordShowcase(s, kKeyNs);
        size_t index = 0;
        double worst = 99;
        const DecodedMedia media = decodeMedia(s.file, [&](const DecodedPicture& p) {
            ASSERT_EQ(p.width, 640);
            ASSERT_EQ(p.height, 480);
            const auto& expected = run.shownAt(frameNs(index));
            const double q = psnr(toYuv420(sharpScaled(expected, 640, 480), 640, 480), p.yuv);
            if (q < 40) std::printf("frame %zu: %.2f dB\n", index, q);
            worst = std::min(worst, q);
            ++index;
        });
        EXPECT_GE(worst, 40.0);
        EXPECT_EQ(media.pictures, rec::unitsCeil(run.endNs, rec::kDisplayRate));
        EXPECT_EQ(media.sarNum, media.sarDen);  // square pixels: a 4:3 picture shows 4:3
        ASSERT_GT(media.samples.size(), 48000u);
        EXPECT_LE(std::abs(bestLag(media.samples, run.wav)), 48);  // 1 ms
        expectOnly(s.file);
        fs::remove(s.file);
    }
}

// Every video format stamps frame n at n refreshes of the display from 0,
// the pictures and the sound on one clock (an encoder's delay, Opus's
// pre-skip, is the container's business, not the pictures'), so that a seek
// to a moment shows the frame of that moment; the animated pictures start at
// 0 too.
TEST_F(RecordingTest, FrameNIsStampedNRefreshesFromTheStart) {
    const double refresh = double(rec::kDisplayRate.den) / double(rec::kDisplayRate.num);
    for (const char* name : {"run.mp4", "run.webm", "run.mkv", "run.gif", "run.png"}) {
        SCOPED_TRACE(name);
        const auto s = settings(name, {320, 240});
        const RecordedRun run = recordShowcase(s, kKeyNs);
        const bool video = s.format->kind == rec::RecordKind::Video;
        size_t index = 0;
        const DecodedMedia media = decodeMedia(s.file, [&](const DecodedPicture& p) {
            if (index == 0) {
                EXPECT_EQ(p.seconds, 0.0);
            }
            if (video) {
                ASSERT_NEAR(p.seconds, double(index) * refresh, refresh / 2) << index;
            }
            ++index;
        });
        EXPECT_GT(media.pictures, 100u);
        if (video) {
            EXPECT_EQ(media.pictures, rec::unitsCeil(run.endNs, rec::kDisplayRate));
        }
        fs::remove(s.file);
    }
}

// GIF and APNG: each frame is the picture the display shows at its instant
// (GIF in its palette, APNG exactly as the sharp scaler draws it), held for
// the format's minimum, and the whole lasts as long as the run.
TEST_F(RecordingTest, AnimatedPictureFramesAreTheShownPictures) {
    struct Case {
        const char* name;
        const char* codec;
        int unitsPerSecond;
        double minHold;
        std::vector<uint32_t> (*scaled)(const host::IndexedPicture&, int, int);
    } cases[] = {
        {"run.gif", "gif", 100, 0.0199, nearestScaled},
        {"run.png", "apng", 1000, 0.0109, sharpScaled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = settings(c.name, {320, 240});
        const RecordedRun run = recordShowcase(s, kKeyNs);
        double previous = -1;
        const DecodedMedia media = decodeMedia(s.file, [&](const DecodedPicture& p) {
            ASSERT_EQ(p.width, 320);
            ASSERT_EQ(p.height, 240);
            if (previous >= 0) {
                EXPECT_GE(p.seconds - previous, c.minHold) << "at " << p.seconds;
            }
            previous = p.seconds;
            const auto units = static_cast<uint64_t>(std::llround(p.seconds * c.unitsPerSecond));
            const uint64_t at = units * (1'000'000'000 / static_cast<uint64_t>(c.unitsPerSecond));
            ASSERT_EQ(p.pixels, c.scaled(run.shownAt(at), 320, 240)) << "at " << p.seconds;
        });
        EXPECT_EQ(media.videoCodec, c.codec);
        EXPECT_GT(media.pictures, 100u);
        EXPECT_NEAR(media.duration, double(run.endNs) * 1e-9, 1.0 / c.unitsPerSecond);
        expectOnly(s.file);
        fs::remove(s.file);
    }
}

// A frame of another shape shows the 4:3 picture whole, centred on black
// (pillarbox or letterbox, its corners even where colour is subsampled), in
// every format; --record-fit stretch fills the frame.
TEST_F(RecordingTest, AFrameOfAnotherShapeKeepsThePicture4By3OnBlack) {
    using Scale = std::vector<uint32_t> (*)(const host::IndexedPicture&, int, int);
    const struct Case {
        const char* name;
        host::Size frame;
        bool stretch;
        int x, y, width, height;  // where the picture is
        Scale scaled;
    } cases[] = {
        {"wide.mkv", {320, 180}, false, 40, 0, 240, 180, sharpScaled},
        {"square.mkv", {240, 240}, false, 0, 30, 240, 180, sharpScaled},
        {"wide.mp4", {320, 180}, false, 40, 0, 240, 180, sharpScaled},
        {"square.webm", {200, 200}, false, 0, 24, 200, 150, sharpScaled},
        {"wide.gif", {320, 180}, false, 40, 0, 240, 180, nearestScaled},
        {"square.png", {240, 240}, false, 0, 30, 240, 180, sharpScaled},
        {"stretched.mkv", {320, 180}, true, 0, 0, 320, 180, sharpScaled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = settings(c.name, c.frame);
        s.stretch = c.stretch;
        const RecordedRun run = recordShowcase(s, kKeyNs);
        const bool video = s.format->kind == rec::RecordKind::Video;
        const bool lossy = s.format->subsampled;
        size_t index = 0;
        decodeMedia(s.file, [&](const DecodedPicture& p) {
            ASSERT_EQ(p.width, c.frame.width);
            ASSERT_EQ(p.height, c.frame.height);
            const uint64_t at =
                video ? frameNs(index) : static_cast<uint64_t>(std::llround(p.seconds * 1000)) *
                                             1'000'000;
            if (index++ % 7 != 0) return;
            // The picture scaled into its area, black around it.
            std::vector<uint32_t> expected(p.pixels.size(), 0);
            const auto inside = c.scaled(run.shownAt(at), c.width, c.height);
            for (int y = 0; y < c.height; ++y)
                std::copy_n(inside.begin() + y * c.width, c.width,
                            expected.begin() + (c.y + y) * c.frame.width + c.x);
            if (lossy) {
                // Small frames code a little under the 40 dB of larger ones;
                // a picture a pixel off or stretched comes nowhere near 35.
                ASSERT_GE(psnr(toYuv420(expected, c.frame.width, c.frame.height), p.yuv), 35.0)
                    << "at " << p.seconds;
            } else {
                ASSERT_EQ(p.pixels, expected) << "at " << p.seconds;
            }
        });
        EXPECT_GT(index, 20u);
        fs::remove(s.file);
    }
}

// A recording that cannot be written leaves nothing: not where the file
// cannot be made at all, not when the disk fills up part way (here a file
// size limit), not when nothing was recorded.
TEST_F(RecordingTest, AFailedRecordingLeavesNoFile) {
    auto s = settings("run.mp4", {320, 240});
    s.file = dir_ / "missing" / "run.mp4";
    EXPECT_THROW(rec::openRecording(s), host::OutputError);

    for (const char* name : {"full.mkv", "full.gif", "full.png"}) {
        SCOPED_TRACE(name);
        const auto full = settings(name, {320, 240});
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 200'000;
        setrlimit(RLIMIT_FSIZE, &small);
        try {
            recordShowcase(full, kKeyNs);
            ADD_FAILURE() << "the recording went through";
        } catch (const host::OutputError& e) {
            EXPECT_NE(std::string(e.what()).find(full.file.string()), std::string::npos)
                << e.what();
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_TRUE(fs::is_empty(dir_));
    }

    auto empty = rec::openRecording(settings("empty.mp4", {320, 240}));
    EXPECT_THROW(empty->finish(1'000'000'000), host::OutputError);
    empty.reset();
    EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
}  // namespace record_test
