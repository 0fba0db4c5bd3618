// Hundreds of damaged images, each played on the PC model for a bounded
// emulated time with a keystroke somewhere in it, shown and heard as a front
// end would. Every run must end or reach its stop time without spinning in
// place, and leave the fields the player only reads as they were; one that
// ended must have put the machine back. Under the sanitizer build this also
// holds that no image byte leads outside a table, area or buffer.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "e2e/e2e_support.h"
#include "host/files/image_files.h"
#include "image/default_image.h"
#include "image/layout.h"
#include "support/bounded_play.h"
#include "support/image_damage.h"
#include "support/untouched_fields.h"

namespace {

using namespace intro::layout;
using testing_damage::playBounded;

constexpr uint64_t kMs = 1'000'000;

struct RandomSource {
    std::mt19937& random;
    uint8_t next() { return static_cast<uint8_t>(random()); }
    bool empty() const { return false; }
};

struct HostileImages : ::testing::Test {
    // The built-in image, opened and closed at once so that the runs spend
    // their time in the frames that the damaged data drives.
    const std::unique_ptr<const intro::IntroImage> builtIn = [] {
        auto image = std::make_unique<intro::IntroImage>(intro::makeDefaultImage());
        kEntryEffect.set(*image, 0);
        kShowTransition.set(*image, 0);
        kExitTransition.set(*image, 0);
        return image;
    }();

    // Plays `count` images made by `damage` from the built-in one; the key
    // comes at 0 to `keyLatestMs`, the run stops at `stopMs`.
    template <typename Damage>
    void playMany(uint32_t seed, int count, uint64_t keyLatestMs, uint64_t stopMs, Damage damage) {
        std::mt19937 random(seed);
        auto image = std::make_unique<intro::IntroImage>();
        auto before = std::make_unique<intro::IntroImage>();
        int ended = 0;
        for (int i = 0; i < count; ++i) {
            *image = *builtIn;
            damage(*image, random);
            *before = *image;
            const uint64_t keyAt = random() % (keyLatestMs + 1) * kMs;
            // Frames as a front end takes them in every fourth run, the sound
            // in every eighth.
            const testing_damage::Watch watch{.frameEvery = i % 4 == 1 ? 70u : 0u,
                                              .sound = i % 8 == 0};
            const auto outcome = playBounded(*image, keyAt, stopMs * kMs, watch);
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", image " << i);
            // The stop falls inside the seam call that reaches it.
            ASSERT_LE(outcome.endNs, stopMs * kMs + kMs);
            ASSERT_FALSE(outcome.spun) << "seam calls with emulated time standing still";
            EXPECT_EQ(testing_damage::changedReadOnlyPart(*before, *image), "");
            if (outcome.ended) {
                ++ended;
                EXPECT_EQ(outcome.returnCode, 0);
                EXPECT_EQ(outcome.mode, 0x03);
                EXPECT_EQ(outcome.gate, 0);
            }
        }
        // The keys come early enough that many runs reach their end, exit
        // transitions and all.
        EXPECT_GT(ended, count / 3);
    }
};

// The script, the settings, the tables and the song, damaged by records of
// random bytes, including bytes drawn from the script grammar.
TEST_F(HostileImages, DamagedRegionsPlayToTheirEnd) {
    playMany(20261222, 200, 1000, 2000, [](intro::IntroImage& image, std::mt19937& random) {
        RandomSource source{random};
        testing_damage::damageImage(image, source, 1 + random() % 48);
    });
}

// Every settings field wholly random at once (start-up choices included),
// with a script of grammar bytes.
TEST_F(HostileImages, EverySettingRandomAtOncePlaysToItsEnd) {
    playMany(77, 60, 1500, 4500, [](intro::IntroImage& image, std::mt19937& random) {
        const auto fill = [&](size_t start, size_t end) {
            for (size_t at = start; at < end; ++at)
                image.blocks[at] = static_cast<uint8_t>(random());
        };
        fill(kSemitoneRatios.offset, kScratchRgb);       // tables, start-up, cycling
        fill(kMusicEnabled.offset, kNoteEvents + 64);    // player state, song head
        fill(kBandY.offset, kScriptText);                // scroller state, cursor
        fill(kParamBuffer, intro::kFontBankStart + 10);  // font slots, row moves
        RandomSource source{random};
        for (int r = 0; r < 60; ++r)
            testing_damage::layRecord(image, source, testing_damage::kScriptGrammarRegion);
    });
}

// Every byte random, working storage included: the cursor, the glyph-table
// address, the player state and the scroll buffer as a damaged file holds them.
TEST_F(HostileImages, WhollyRandomImagesPlayToTheirEnd) {
    playMany(5, 40, 1000, 2500, [](intro::IntroImage& image, std::mt19937& random) {
        for (auto& b : image.blocks) b = static_cast<uint8_t>(random());
        for (auto& b : image.exitBanner) b = static_cast<uint8_t>(random());
    });
}

// The same through the player binary, with every output a run can write:
// the frames, the sound and the events of a wholly random image file, and
// its check.
using HostileImageFile = e2e::IntroplayTest;

TEST_F(HostileImageFile, PlaysWithEveryOutputAndFailsItsCheck) {
    std::mt19937 random(1);
    auto image = std::make_unique<intro::IntroImage>();
    for (auto& b : image->blocks) b = static_cast<uint8_t>(random());
    for (auto& b : image->exitBanner) b = static_cast<uint8_t>(random());
    host::saveImageFile(*image, path("random.img"));

    const auto played =
        run("random.img --headless --key-at 0.5 --until 6 --wav s.wav --events e.jsonl"
            " --screenshot 0.2:a.png --screenshot 1.5:b.png --screenshot 5:c.png");
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.err, "");
    for (const char* output : {"s.wav", "e.jsonl", "a.png", "b.png", "c.png"})
        EXPECT_GT(e2e::fs::file_size(path(output)), 0u) << output;

    const auto checked = run("random.img --check");
    EXPECT_EQ(checked.status, 1);
    EXPECT_FALSE(checked.out.empty());
}

}  // namespace
