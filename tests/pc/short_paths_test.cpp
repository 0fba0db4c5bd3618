// The model's short paths (DAC accesses that nothing can meet go at once, a
// string of them in one go) change no emulated time and no interrupt point: a
// whole intro plays the same to the nanosecond with them turned off, every
// event at the same time, every tick meeting the DAC in the same state, every
// picture the same.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/run_intro.h"
#include "host/files/image_files.h"
#include "image/default_image.h"
#include "image/layout.h"
#include "machine/player.h"
#include "pc/pc_model.h"
#include "support/fnv_hash.h"

namespace pc_test {
namespace {

using namespace intro::layout;

using test_hash::fnv1a64;

// Everything the run shows the outside, with the DAC as each event finds it:
// a tick delivered one access earlier or later changes the DAC it sees.
struct Transcript : pc::Observer {
    pc::PcModel* model = nullptr;
    struct Entry {
        char kind;
        uint64_t timeNs, a, b, dac;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    std::vector<Entry> entries;

    uint64_t dac() const {
        const auto d = model->vga().dac();
        return fnv1a64(d.data(), d.size());
    }
    void add(char kind, uint64_t t, uint64_t a = 0, uint64_t b = 0) {
        entries.push_back({kind, t, a, b, dac()});
    }
    void onRefresh(uint64_t t, uint64_t index) override {
        const auto& px = model->picture().pixels;
        add('r', t, index, test_hash::fnv1a64Words(px.data(), px.size()));
    }
    void onSpeaker(uint64_t t, uint8_t gate, uint16_t divisor) override {
        add('s', t, gate, divisor);
    }
    void onModeSet(uint64_t t, uint8_t mode) override { add('m', t, mode); }
    void onKeyTaken(uint64_t t, uint16_t key) override { add('k', t, key); }
    void onStdout(uint64_t t, uint8_t c) override { add('o', t, c); }
    void onAdvance(uint64_t from, uint64_t to) override { add('a', from, to); }
};

Transcript play(const intro::IntroImage& source, bool shortPaths, uint64_t keyNs) {
    auto image = std::make_unique<intro::IntroImage>(source);
    pc::PcModel model;
    model.setShortPaths(shortPaths);
    Transcript transcript;
    transcript.model = &model;
    model.setObserver(&transcript);
    model.scheduleKey(keyNs);
    model.stopAt(keyNs + 10'000'000'000);
    intro::Player player{*image, model};
    try {
        intro::runIntro(player);
    } catch (const pc::ProcessEnded& end) {
        transcript.add('e', model.now(), end.returnCode);
    } catch (const pc::RunStopped&) {
        transcript.add('x', model.now());
    }
    return transcript;
}

// The built-in image made as busy as an image can be: all sixteen slots
// turning every frame (the frame then takes two refreshes), a note on every
// tick, scrolling text on a moving band, the closing fade.
intro::IntroImage busyImage() {
    intro::IntroImage image = intro::makeDefaultImage();
    for (unsigned s = 0; s < kCycleSlots; ++s) {
        kCycleFirst.set(image, s, static_cast<uint8_t>(16 * s));
        kCycleLast.set(image, s, static_cast<uint8_t>(16 * s + 12));
        kCycleDelay.set(image, s, 0);
        kCycleDirection.set(image, s, static_cast<uint8_t>(s & 1));
    }
    for (size_t n = 0; n < 8; ++n) {
        image.setU8(kNoteEvents + 4 * n, static_cast<uint8_t>(2 + n % 3));
        image.setU8(kNoteEvents + 4 * n + 1, static_cast<uint8_t>(0x15 + 0x10 * n));
        image.setU16(kNoteEvents + 4 * n + 2, 48);
    }
    kSongNoteCount.set(image, 8);
    kMusicEnabled.set(image, 1);
    const std::string script = "[Tw 0][Ti 1,32]Busy, busy, busy ... [Pc 7,63,0,0][END]";
    std::memcpy(image.bytes(kScriptText, script.size()).data(), script.data(), script.size());
    return image;
}

TEST(ShortPaths, AnIntroPlaysTheSameToTheNanosecondWithoutThem) {
    struct Case {
        const char* name;
        intro::IntroImage image;
        uint64_t keyNs;
    };
    std::vector<Case> cases;
    cases.push_back({"built-in", intro::makeDefaultImage(), 2'500'000'000});
    cases.push_back({"busy", busyImage(), 2'700'000'000});
    const std::filesystem::path showcase = INTRO_BINARY_DIR "/examples/showcase.img";
    if (std::filesystem::exists(showcase))
        cases.push_back({"showcase", host::loadImageFile(showcase), 9'000'000'000});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Transcript fast = play(c.image, true, c.keyNs);
        const Transcript full = play(c.image, false, c.keyNs);
        ASSERT_GT(fast.entries.size(), 300u);
        EXPECT_EQ(fast.entries.back().kind, 'e');
        ASSERT_EQ(fast.entries.size(), full.entries.size());
        for (size_t i = 0; i < fast.entries.size(); ++i)
            ASSERT_EQ(fast.entries[i], full.entries[i])
                << "entry " << i << " ('" << fast.entries[i].kind << "' at "
                << fast.entries[i].timeNs << " ns)";
    }
}

// DAC writes (or reads) across an event, three ways: as a string, one by
// one, and one by one on the full paths only. A tick runs its handler after the same byte
// (and between the same two calls: the handler sees how many calls came
// before it), a line shows the same part of them, the stop comes after the
// same byte, the picture completes on the same DAC.
TEST(ShortPaths, DacWritesAcrossAnEventMeetItAtTheSameByte) {
    struct Run {
        pc::PcModel model;
        Transcript transcript;
        uint64_t calls = 0;  // DAC accesses made one by one so far
        std::vector<uint8_t> read;
        std::vector<uint64_t> callsAtTicks;
        static void tick(void* self) {
            auto* r = static_cast<Run*>(self);
            r->transcript.add('t', r->model.now());
            r->callsAtTicks.push_back(r->calls);
        }
    };
    enum Way { kString, kOneByOne, kOneByOneFullPaths };
    struct Case {
        const char* what;
        uint64_t eventNs;  // falls during the 100th byte
        bool stop = false;
        bool reads = false;
    };
    const Case cases[] = {
        {"a tick", pc::tickTimeNs(1)},
        {"a visible line", pc::scanLineStartNs(0x13, 3, 37 + 100)},
        {"the end of the visible lines", pc::pictureCompleteNs(0x13, 3)},
        {"the next refresh", pc::refreshStartNs(0x13, 4)},
        {"the stop", pc::refreshStartNs(0x13, 3) + 2'000'000, true},
        {"a tick, reading", pc::tickTimeNs(1), false, true},
        {"the stop, reading", pc::refreshStartNs(0x13, 3) + 2'000'000, true, true},
    };
    std::vector<uint8_t> ramp(768);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<Run>> runs;
        for (const Way way : {kString, kOneByOne, kOneByOneFullPaths}) {
            runs.push_back(std::make_unique<Run>());
            Run& r = *runs.back();
            r.transcript.model = &r.model;
            r.model.setObserver(&r.transcript);
            r.model.setShortPaths(way != kOneByOneFullPaths);
            r.model.dosSetVector(0x1C, r.model.handlerVector(&Run::tick, &r));
            r.model.biosSetVideoMode(0x13);  // the refreshes from here on take 800 clocks a line
            // Colour 40, whose entry is written after the event.
            const std::vector<uint8_t> screen(64000, 40);
            r.model.writeBlock({0xA000, 0}, screen.data(), screen.size());
            r.model.advanceTo(c.eventNs - 100 * 50 - 20);
            if (c.stop) r.model.stopAt(c.eventNs);
            r.model.out8(c.reads ? 0x3C7 : 0x3C8,
                         0);  // the accesses start 4,970 ns before the event
            r.read.assign(ramp.size(), 0);
            try {
                if (way == kString && c.reads) {
                    r.model.repIn8(0x3C9, r.read.data(), r.read.size());
                } else if (way == kString) {
                    r.model.repOut8(0x3C9, ramp.data(), ramp.size());
                } else {
                    for (size_t i = 0; i < ramp.size(); ++i, ++r.calls) {
                        if (c.reads)
                            r.read[i] = r.model.in8(0x3C9);
                        else
                            r.model.out8(0x3C9, ramp[i]);
                    }
                }
                r.model.advanceTo(pc::refreshStartNs(0x13, 5));
            } catch (const pc::RunStopped&) {
            }
            r.transcript.add('x', r.model.now());
        }
        EXPECT_GT(runs[0]->transcript.entries.size(), 3u);
        EXPECT_EQ(runs[0]->transcript.entries, runs[1]->transcript.entries);
        EXPECT_EQ(runs[1]->transcript.entries, runs[2]->transcript.entries);
        EXPECT_EQ(runs[1]->callsAtTicks, runs[2]->callsAtTicks);
        EXPECT_EQ(runs[0]->read, runs[1]->read);
    }
}

}  // namespace
}  // namespace pc_test
