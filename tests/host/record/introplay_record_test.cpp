// introplay --record as a user runs it, held against the program's other
// outputs of the same run: frames against --screenshot at the same instants,
// the sound against --wav, the length against the end in --events.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "e2e/e2e_support.h"
#include "host/record/decoded_media.h"
#include "host/record/frame_timing.h"
#include "host/record/recorded_run.h"
#include "host/record/recording.h"
#include "host/files/image_files.h"
#include "host/run/poster_picture.h"
#include "support/png_read.h"

namespace {

using namespace e2e;
namespace rec = host::record;

const std::string kShowcase = INTRO_BINARY_DIR "/examples/showcase.img";

// Frame n of a video at the display's rate, and the same as --screenshot
// takes it.
uint64_t frameNs(uint64_t n) { return rec::unitsToNs(n, rec::kDisplayRate); }
std::string secondsOf(uint64_t ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%09llu",
                  static_cast<unsigned long long>(ns / 1'000'000'000),
                  static_cast<unsigned long long>(ns % 1'000'000'000));
    return text;
}

host::IndexedPicture pictureOf(const test_png::Picture& png) {
    pc::Frame frame;
    frame.width = png.width;
    frame.height = png.height;
    frame.pixels = png.pixels;
    host::IndexedPicture out;
    host::indexFrame(frame, out);
    return out;
}

// The time of the run's end in its --events.
uint64_t endOf(const std::string& events) {
    const auto all = lines(events);
    if (all.empty() || all.back().find("\"end\"") == std::string::npos) return 0;
    const std::string t = all.back().substr(6, all.back().find(',') - 6);
    const auto dot = t.find('.');
    return std::stoull(t.substr(0, dot)) * 1'000'000'000 + std::stoull(t.substr(dot + 1));
}

std::vector<int16_t> wavSamples(const std::string& wav) {
    std::vector<int16_t> out((wav.size() - 44) / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(uint8_t(wav[44 + 2 * i]) | uint8_t(wav[45 + 2 * i]) << 8);
    return out;
}

struct Loudness {
    double integrated = 0;  // LUFS
    double truePeak = 0;    // dBTP
};

class IntroplayRecordTest : public IntroplayTest {
   protected:
    // ffmpeg's EBU R 128 meter on a file's sound, as a video site measures it.
    Loudness loudnessOf(const std::string& file) {
        const Result r = shell("ffmpeg -nostats -hide_banner -i " + file +
                               " -af ebur128=peak=true -f null - 2>&1 | tail -n 12");
        const auto value = [&](const char* label) {
            const size_t at = r.out.find(label);
            EXPECT_NE(at, std::string::npos) << label << " in " << r.out;
            return at == std::string::npos ? 0.0
                                           : std::stod(r.out.substr(at + std::strlen(label)));
        };
        return {value("I:"), value("Peak:")};
    }
    // The showcase with a key at 3.5 s and the options given, screenshots at
    // the instants of these frames, the sound and the events.
    Result runWithShots(const std::string& options, const std::vector<uint64_t>& frames) {
        std::string args =
            "'" + kShowcase + "' --headless --key-at 3.5 --wav run.wav --events run.jsonl";
        for (const uint64_t n : frames)
            args += " --screenshot " + secondsOf(frameNs(n)) + ":shot" + std::to_string(n) + ".png";
        return run(args + " " + options);
    }
    test_png::Picture shot(uint64_t n) {
        return test_png::readPng(path("shot" + std::to_string(n) + ".png").string());
    }
    // Decodes the recording, each picture `width` x `height`, and hands each
    // frame of `frames` to `compare` with its screenshot scaled as video
    // scales it.
    record_test::DecodedMedia decodeAgainstShots(
        const std::string& file, int width, int height, const std::vector<uint64_t>& frames,
        const std::function<void(const record_test::DecodedPicture&,
                                 const std::vector<uint32_t>& expected, uint64_t n)>& compare) {
        uint64_t n = 0;
        return record_test::decodeMedia(path(file), [&](const record_test::DecodedPicture& p) {
            // One size through both screens.
            ASSERT_EQ(p.width, width);
            ASSERT_EQ(p.height, height);
            if (std::find(frames.begin(), frames.end(), n) != frames.end()) {
                const auto png = shot(n);
                ASSERT_TRUE(png.ok) << n;
                compare(p, record_test::sharpScaled(pictureOf(png), width, height), n);
            }
            ++n;
        });
    }
};

// The DOS screen, the wipe into the picture, the band and the tune, the key,
// the exit fade, the text screen with the banner.
const std::vector<uint64_t> kFrames = {0, 1, 40, 100, 180, 230, 245, 250, 260, 290, 320};

TEST_F(IntroplayRecordTest, ALosslessRecordingHoldsTheScreenshotsAndTheWavExactly) {
    const Result r =
        runWithShots("--record run.mkv --record-size 400x300 --record-tail 0.5", kFrames);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const uint64_t endNs = endOf(slurp(path("run.jsonl")));
    ASSERT_GT(endNs, 3'500'000'000u);
    const std::vector<int16_t> wav = wavSamples(slurp(path("run.wav")));

    const record_test::DecodedMedia media = decodeAgainstShots(
        "run.mkv", 400, 300, kFrames, [](const auto& p, const auto& expected, uint64_t n) {
            EXPECT_EQ(p.pixels, expected) << "frame " << n;
        });
    // A frame at every refresh's instant of the run and its tail.
    const uint64_t frames = rec::unitsCeil(endNs + 500'000'000, rec::kDisplayRate);
    EXPECT_EQ(media.pictures, frames);
    EXPECT_NEAR(media.duration, double(frameNs(frames)) * 1e-9, 0.002);
    // The sound of --wav, sample for sample, then the silence of the tail.
    ASSERT_EQ(wav.size(), rec::nearestSample(endNs));
    ASSERT_EQ(media.samples.size(), rec::nearestSample(frameNs(frames)));
    for (size_t i = 0; i < media.samples.size(); ++i)
        ASSERT_EQ(media.samples[i], i < wav.size() ? wav[i] : 0) << "sample " << i;
    // Nothing left beside the outputs.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST_F(IntroplayRecordTest, AnMp4ComesWithin40DecibelsAndItsSoundLinesUp) {
    const Result r =
        runWithShots("--record run.mp4 --record-size 640x480 --record-tail 0", kFrames);
    ASSERT_EQ(r.status, 0) << r.err;
    const uint64_t endNs = endOf(slurp(path("run.jsonl")));
    const std::vector<int16_t> wav = wavSamples(slurp(path("run.wav")));
    const record_test::DecodedMedia media = decodeAgainstShots(
        "run.mp4", 640, 480, kFrames, [](const auto& p, const auto& expected, uint64_t n) {
            EXPECT_GE(record_test::psnr(record_test::toYuv420(expected, 640, 480), p.yuv), 40.0)
                << "frame " << n;
        });
    EXPECT_EQ(media.videoCodec, "h264");
    EXPECT_EQ(media.audioCodec, "aac");
    EXPECT_EQ(media.pixelFormat, "yuv420p");
    EXPECT_EQ(media.sarNum, media.sarDen);  // square pixels: 640 x 480 shows 4:3
    EXPECT_EQ(media.pictures, rec::unitsCeil(endNs, rec::kDisplayRate));
    // The sound lines up with --wav within a millisecond.
    EXPECT_LE(std::abs(record_test::bestLag(media.samples, wav)), 48);
}

// A GIF frame at each hundredth it changes on, each the screenshot of that
// instant in the GIF's palette; --until ends it without a tail.
TEST_F(IntroplayRecordTest, AGifHoldsTheScreenshotsOfItsInstants) {
    std::string shots;
    for (int h = 0; h < 150; ++h)
        shots += " --screenshot " + std::to_string(h / 100) + "." + (h % 100 < 10 ? "0" : "") +
                 std::to_string(h % 100) + ":h" + std::to_string(h) + ".png";
    const Result r = run("'" + kShowcase +
                         "' --headless --until 1.5 --record run.gif --record-size 320x240" + shots);
    ASSERT_EQ(r.status, 0) << r.err;
    double previous = -1;
    const record_test::DecodedMedia media =
        record_test::decodeMedia(path("run.gif"), [&](const record_test::DecodedPicture& p) {
            ASSERT_EQ(p.width, 320);
            ASSERT_EQ(p.height, 240);
            if (previous >= 0) {
                EXPECT_GE(p.seconds - previous, 0.0199);
            }
            previous = p.seconds;
            const long h = std::lround(p.seconds * 100);
            const auto png = test_png::readPng(path("h" + std::to_string(h) + ".png").string());
            ASSERT_TRUE(png.ok) << h;
            EXPECT_EQ(p.pixels, record_test::nearestScaled(pictureOf(png), 320, 240))
                << "at " << p.seconds;
        });
    EXPECT_GT(media.pictures, 20u);
    EXPECT_NEAR(media.duration, 1.5, 0.01);
}

// The sizes people pick for uploads keep the picture 4:3 on black bars, as
// ffprobe and a player see the file: square pixels, the frame the size
// asked for, and in it the screenshot of the same moment scaled into its
// area; --record-fit stretch fills the frame.
TEST_F(IntroplayRecordTest, UploadSizesKeepThePicture4By3) {
    const struct {
        const char* options;
        int width, height;
        int x, y, areaWidth, areaHeight;
        const char* says;  // on the progress line
    } cases[] = {
        {"--record-size 1920x1080", 1920, 1080, 240, 0, 1440, 1080, "4:3 pillarboxed in 1920x1080"},
        {"--record-size 1280x720", 1280, 720, 160, 0, 960, 720, "4:3 pillarboxed in 1280x720"},
        {"--record-size 1080x1080", 1080, 1080, 0, 134, 1080, 810, "4:3 letterboxed in 1080x1080"},
        {"--record-size 1280x720 --record-fit stretch", 1280, 720, 0, 0, 1280, 720,
         "stretched to 1280x720"},
    };
    const uint64_t n = 205;  // the picture, complete
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const Result r = shell("script -qec \"'" INTRO_BINARY_DIR "/introplay' '" + kShowcase +
                               "' --headless --until 3 --record run.mp4 " + c.options +
                               " --screenshot " + secondsOf(frameNs(n)) + ":shot.png\" /dev/null");
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(std::string("run.mp4 (") + c.says + ")"), std::string::npos) << r.out;
        const Result probe = shell(
            "ffprobe -v error -select_streams v:0 -show_entries "
            "stream=width,height,sample_aspect_ratio -of csv=p=0 run.mp4");
        EXPECT_EQ(probe.out, std::to_string(c.width) + "," + std::to_string(c.height) + ",1:1\n");
        const auto png = test_png::readPng(path("shot.png").string());
        ASSERT_TRUE(png.ok);
        std::vector<uint32_t> expected(static_cast<size_t>(c.width) * c.height, 0);
        const auto inside = record_test::sharpScaled(pictureOf(png), c.areaWidth, c.areaHeight);
        for (int y = 0; y < c.areaHeight; ++y)
            std::copy_n(inside.begin() + y * c.areaWidth, c.areaWidth,
                        expected.begin() + (c.y + y) * c.width + c.x);
        const auto yuv = record_test::toYuv420(expected, c.width, c.height);
        uint64_t index = 0;
        record_test::decodeMedia(path("run.mp4"), [&](const record_test::DecodedPicture& p) {
            if (index++ == n) {
                EXPECT_GE(record_test::psnr(yuv, p.yuv), 40.0);
            }
        });
        EXPECT_GT(index, n);
    }
}

// The formats for sharing come at -16 LUFS, their true peak under -1 dBTP,
// whatever the codec does at the square wave's edges; --record-gain 0 keeps
// the speaker's own level, that of --wav.
TEST_F(IntroplayRecordTest, SharedRecordingsComeAtTheLoudnessSitesExpect) {
    const std::string run = "'" + kShowcase + "' --headless --key-at 57 --record-size 320x240 ";
    ASSERT_EQ(this->run(run + "--wav run.wav --record share.mp4").status, 0);
    ASSERT_EQ(this->run(run + "--record share.webm").status, 0);
    ASSERT_EQ(this->run(run + "--record raw.mp4 --record-gain 0").status, 0);
    ASSERT_EQ(this->run(run + "--record raw.webm --record-gain 0").status, 0);
    const Loudness speaker = loudnessOf("run.wav");
    for (const char* file : {"share.mp4", "share.webm"}) {
        const Loudness l = loudnessOf(file);
        EXPECT_NEAR(l.integrated, -16.0, 1.0) << file;
        EXPECT_LE(l.truePeak, -1.0) << file;
    }
    for (const char* file : {"raw.mp4", "raw.webm"})
        EXPECT_NEAR(loudnessOf(file).integrated, speaker.integrated, 0.5) << file;
}

// A recording killed outright (SIGKILL, as a power cut would end it) leaves
// no file behind, not even its temporary, where the file system makes
// unnamed files: on the test's directory and on the build folder's.
TEST_F(IntroplayRecordTest, ARecordingKilledAt4SecondsLeavesNoFile) {
    const fs::path build = fs::path(INTRO_BINARY_DIR) / ("killed_" + std::to_string(::getpid()));
    for (const fs::path& place : {dir_ / "here", build}) {
        SCOPED_TRACE(place);
        fs::create_directories(place);
        const int probe = ::open(place.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (probe < 0) {
            std::printf("%s: no unnamed files, skipped\n", place.c_str());
            continue;
        }
        ::close(probe);
        const std::string file = (place / "long.mkv").string();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::execl(INTRO_BINARY_DIR "/introplay", "introplay", kShowcase.c_str(), "--headless",
                    "--until", "3600", "--record", file.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::seconds(4));
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the recording ended by itself";
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(fs::is_empty(place));
    }
    fs::remove_all(build);
}

// A recording expected to take more than its disk's free space (the
// format's rate times the length --until or --key-at bound) is refused in
// one line before any work, naming both; one that fits goes ahead, and
// --force tries all the same, failing cleanly when the disk fills.
TEST_F(IntroplayRecordTest, ARecordingTheDiskHasNoRoomForIsRefusedBeforeTheRun) {
    const fs::path disk = path("disk");
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=2m") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (not root)";
    const std::string run = "'" + kShowcase + "' --headless ";
    const struct {
        const char* options;
        int status;
        const char* says;  // "": nothing on standard error
    } cases[] = {
        {"--until 10 --record disk/a.mp4", 2, "about 4 MB expected for 10 s of MP4, and "},
        {"--key-at 10 --record disk/a.mkv", 2, "--force records anyway"},
        {"--until 1 --record disk/a.gif", 0, ""},
        {"--until 10 --record disk/a.mp4 --force", 2, "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const Result r = this->run(run + c.options);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (*c.says) {
            EXPECT_TRUE(refusedInOneLine(r, c.says));
            EXPECT_TRUE(fs::is_empty(disk));
        } else {
            EXPECT_EQ(r.err, "");
            fs::remove(disk / "a.gif");
        }
    }
    ::umount2(disk.c_str(), MNT_DETACH);
}

// An MP4 carries a cover beside its video: by default the intro's poster
// (the first complete picture after its opening), with --poster the picture
// of that moment, drawn as the frames are; the video still starts with the
// run's first picture. MP4 and WebM name their title (the image's, or
// --title) and the program in their metadata.
TEST_F(IntroplayRecordTest, AVideoCarriesACoverATitleAndTheProgramsName) {
    const auto probe = [&](const std::string& file, const std::string& entries) {
        return shell("ffprobe -v error -show_entries " + entries + " -of csv=p=0 " + file).out;
    };
    const auto coverOf = [&](const std::string& file) {
        shell("ffmpeg -v error -y -i " + file + " -map 0:v:1 -frames:v 1 cover.png");
        return test_png::readPng(path("cover.png").string());
    };
    const host::PosterPicture poster = host::posterPicture(host::loadImageFile(kShowcase));
    ASSERT_EQ(poster.found, host::PosterFound::AfterOpening);

    const std::string run = "'" + kShowcase + "' --headless --record-size 400x300 ";
    const std::string untilPoster = "--until " + secondsOf(poster.picture.timeNs + 100'000'000);
    ASSERT_EQ(this->run(run + untilPoster + " --record run.mp4 --screenshot 0:first.png").status,
              0);
    EXPECT_EQ(probe("run.mp4", "stream=codec_name:stream_disposition=attached_pic"),
              "h264,0\naac,0\npng,1\n");
    EXPECT_EQ(probe("run.mp4", "format_tags=title,comment"), "showcase,Recorded with introplay\n");
    auto cover = coverOf("run.mp4");
    ASSERT_TRUE(cover.ok);
    host::IndexedPicture posterPicture;
    host::indexFrame(poster.picture.frame, posterPicture);
    EXPECT_EQ(cover.pixels, record_test::sharpScaled(posterPicture, 400, 300));
    // The video itself starts with the DOS screen the run starts on.
    const auto first = test_png::readPng(path("first.png").string());
    uint64_t index = 0;
    record_test::decodeMedia(path("run.mp4"), [&](const record_test::DecodedPicture& p) {
        if (index++ == 0) {
            EXPECT_GE(record_test::psnr(record_test::toYuv420(record_test::sharpScaled(
                                                                  pictureOf(first), 400, 300),
                                                              400, 300),
                                        p.yuv),
                      40.0);
        }
    });

    ASSERT_EQ(
        this->run(run + "--until 3 --record run.mp4 --poster 2.9 --screenshot 2.9:shot.png").status,
        0);
    cover = coverOf("run.mp4");
    ASSERT_TRUE(cover.ok);
    EXPECT_EQ(cover.pixels, record_test::sharpScaled(
                                pictureOf(test_png::readPng(path("shot.png").string())), 400, 300));

    ASSERT_EQ(this->run(run + "--until 1 --record run.webm --title 'A night, a bridge'").status, 0);
    EXPECT_EQ(probe("run.webm", "stream=codec_name"), "vp9\nopus\n");
    EXPECT_EQ(probe("run.webm", "format_tags=title,comment"),
              "\"A night, a bridge\",Recorded with introplay\n");
}

// What cannot be recorded is refused before the run, in one line, leaving
// no file: the run's other outputs are not written either.
TEST_F(IntroplayRecordTest, ARecordingThatCannotBeMadeIsRefusedBeforeTheRun) {
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"--until 1 --record run.avi", ".mkv"},
        {"--until 1 --record missing/run.mp4", "missing/run.mp4"},
        {"--until 1 --record run.mp4 --record-size 641x480", "even"},
        {"--until 1 --record run.gif --record-size 640", "WIDTHxHEIGHT"},
        {"--until 1 --record-size 640x480", "go with --record"},
        {"--until 1 --record run.mp4 --fps 0", "--fps"},
        {"--until 1 --record run.mp4 --record-tail -1", "--record-tail"},
        {"--until 1 --record run.mp4 --record-gain loud", "--record-gain"},
        {"--until 1 --record run.mp4 --record-gain 30", "out of range"},
        {"--until 1 --record-gain 0", "go with --record"},
        {"--until 1 --record out.wav.mkv --wav out.wav.mkv", "same file"},
        {"--record run.mp4", "--key-at or --until"},
        {"--check --record run.mp4", "--check"},
        {"--until 1 --record run.webm --poster 1", "only an MP4"},
        {"--until 1 --record run.gif --title Intro", "only an MP4 or a WebM"},
        {"--until 1 --record run.mkv --title Intro", "only an MP4 or a WebM"},
        // Nothing to record: no file of no picture, in any format.
        {"--until 0 --record run.mp4", "nothing to record"},
        {"--until 0 --record run.webm", "nothing to record"},
        {"--until 0 --record run.mkv", "nothing to record"},
        {"--until 0 --record run.gif", "nothing to record"},
        {"--until 0.004 --record run.gif", "nothing to record"},
        {"--until 0 --record run.png", "nothing to record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = run(std::string("--headless --events run.jsonl ") + c.args);
        EXPECT_TRUE(refusedInOneLine(r, c.says));
        EXPECT_TRUE(fs::is_empty(dir_)) << c.args;
    }
}

// On a terminal a line tells how far the recording is; elsewhere nothing.
TEST_F(IntroplayRecordTest, ProgressShowsOnATerminalOnly) {
    const std::string command =
        "'" INTRO_BINARY_DIR "/introplay' --headless --until 1 --record run.gif";
    const Result plain = shell(command);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    const Result terminal = shell("script -qec \"" + command + "\" /dev/null");
    ASSERT_EQ(terminal.status, 0) << terminal.out;
    EXPECT_NE(terminal.out.find("run.gif  100 %  1.0 s"), std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find("x real time  done in"), std::string::npos) << terminal.out;
}

}  // namespace
