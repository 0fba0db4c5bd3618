/*
 * Checks how much simulated time a call to the model costs, and what those costs do to code that
 * polls for the retrace. Single calls are timed first, each against an exact figure in
 * nanoseconds, and a block transfer is checked for the bytes it leaves behind. The later tests run
 * the player's own retrace waits on the model, alone and then inside a whole main-loop frame,
 * where the summed port costs decide how many refreshes a frame takes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "image/default_image.h"
#include "machine/player.h"
#include "machine/vga_services.h"
#include "pc_model_fixture.h"

namespace pc_test {
namespace {

using pc::refreshStartNs;

// Time 0 lies inside the retrace of refresh 0, where a wait would return at once; from here a wait
// has to run on to refresh 1.
constexpr uint64_t kAfterRetrace = 100'000;  // inside refresh 0, past its retrace

TEST(BusCosts, EachCallCostsItsBusTraffic) {
    struct Case {
        const char* what;
        std::function<void(pc::PcModel&)> call;
        uint64_t ns;
    };
    // Static, so the lambdas can use it without a capture and 64 KB stay off the stack.
    static uint8_t buffer[0x10000];
    const Case cases[] = {
        {"out8", [](pc::PcModel& m) { m.out8(0x3C8, 1); }, 50},
        {"in8 of a DAC port", [](pc::PcModel& m) { m.in8(0x3C9); }, 50},
        {"in8 of an unused port", [](pc::PcModel& m) { m.in8(0x2F8); }, 50},
        // A bus cycle for a single byte; a block moves a word a cycle.
        {"video byte written",
         [](pc::PcModel& m) {
             m.writeByte({0xA000, 5}, 1);
         },
         500},
        {"video byte read",
         [](pc::PcModel& m) {
             m.readByte({0xB800, 5});
         },
         500},
        {"band copy",
         [](pc::PcModel& m) {
             // 11,152 bytes are 5,576 words, at 500 ns each 2,788,000 ns.
             m.writeBlock({0xA000, 320 * 100}, buffer, 11'152);
         },
         2'788'000},
        {"block read",
         [](pc::PcModel& m) {
             m.readBlock({0xA000, 0}, buffer, 1'000);
         },
         250'000},
        {"one word",
         [](pc::PcModel& m) {
             m.writeBlock({0xA000, 318}, buffer, 2);
         },
         500},
        {"odd block: a last byte alone",
         [](pc::PcModel& m) {
             m.writeBlock({0xA000, 0}, buffer, 3);
         },
         1'000},
        {"odd start: a first byte alone",
         [](pc::PcModel& m) {
             // Words start at even addresses: byte 1 goes alone, bytes 2 and 3 together, byte 4
             // alone, which makes three cycles.
             m.writeBlock({0xA000, 1}, buffer, 4);
         },
         1'500},
        {"block clipped at the segment end",
         [](pc::PcModel& m) {
             // Only 16 of the 32 bytes lie below the segment's end, so eight words are paid for.
             m.writeBlock({0xA000, 0xFFF0}, buffer, 32);
         },
         4'000},
        {"block half below the window",
         [](pc::PcModel& m) {
             // 9FFF:0008 is linear 9FFF8h: the first 8 bytes lie below A0000h and are free, the
             // other 8 cost four words.
             m.readBlock({0x9FFF, 0x0008}, buffer, 16);
         },
         2'000},
        {"ROM byte",
         [](pc::PcModel& m) {
             m.readByte({0xC000, 0x1000});
         },
         0},
        {"ROM block",
         [](pc::PcModel& m) {
             m.readBlock({0xC000, 0x1000}, buffer, 4096);
         },
         0},
        {"other memory",
         [](pc::PcModel& m) {
             m.writeBlock({0x2000, 0}, buffer, 4096);
         },
         0},
        {"keyboard status", [](pc::PcModel& m) { m.biosKeyAvailable(); }, 0},
        {"cli and sti",
         [](pc::PcModel& m) {
             m.cli();
             m.sti();
         },
         0},
        {"mode set", [](pc::PcModel& m) { m.biosSetVideoMode(0x13); }, 0},
    };
    for (const Case& c : cases) {
        // A fresh model for each case, so no port state or elapsed time carries over from the one
        // before.
        pc::PcModel model;
        model.advanceTo(kAfterRetrace);
        c.call(model);
        EXPECT_EQ(model.now() - kAfterRetrace, c.ns) << c.what;
    }
}

TEST(BusCosts, WrittenBytesLandInVideoMemory) {
    pc::PcModel model;
    model.biosSetVideoMode(0x13);
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    model.writeBlock({0xA000, 0xFFFD}, bytes, 5);  // only three fit in the segment
    // The nines mark bytes that the clipped read leaves untouched.
    uint8_t back[5] = {9, 9, 9, 9, 9};
    model.readBlock({0xA000, 0xFFFD}, back, 5);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[2], 3);
    EXPECT_EQ(back[3], 9);                           // not transferred
    EXPECT_EQ(model.readByte({0xA000, 0}), 0);       // no wrap to the segment's start
    // AFFF0h + Eh = AFFFEh, which is A000:FFFE, the second byte written.
    EXPECT_EQ(model.readByte({0xAFFF, 0x000E}), 2);  // the same byte by another segment
}

struct PollRule : PcModelTest {
    intro::IntroImage image = intro::makeDefaultImage();
    intro::Player player{image, pc};
};

TEST_F(PollRule, ARetraceWaitMovesTimeAndASecondWaitInTheSameRetraceReturnsAtOnce) {
    pc.advanceTo(kAfterRetrace);
    intro::waitRetrace(player);
    // The read jumps to the start of refresh 1 and then adds its own 50 ns.
    EXPECT_EQ(pc.now(), refreshStartNs(0x03, 1) + 50);  // one read: no spinning
    intro::waitRetrace(player);
    EXPECT_EQ(pc.now(), refreshStartNs(0x03, 1) + 100);
}

// One main-loop frame: a retrace wait, a cycling pass over `entries` DAC
// entries (each read and written back with interrupts masked), a second wait,
// the band copied to the screen.
void mainLoopFrame(pc::PcModel& pc, intro::Player& player, int entries) {
    static const uint8_t band[11'152] = {};
    intro::waitRetrace(player);
    // Eight port accesses an entry, 400 ns: two index writes, three reads, three data writes.
    for (int i = 0; i < entries; ++i) {
        pc.cli();
        pc.out8(0x3C7, static_cast<uint8_t>(i));
        uint8_t rgb[3];
        for (uint8_t& c : rgb) c = pc.in8(0x3C9);
        pc.out8(0x3C8, static_cast<uint8_t>(i));
        for (uint8_t c : rgb) pc.out8(0x3C9, c);
        pc.sti();
    }
    intro::waitRetrace(player);
    pc.writeBlock({0xA000, 320 * 150}, band, sizeof band);
    pc.biosKeyAvailable();
}

TEST_F(PollRule, AMainLoopFrameTakesOneRefreshUnlessCyclingOutlastsTheRetrace) {
    struct Case {
        int entries;
        uint64_t refreshes;
    };
    // 150 entries take 60,000 ns and end inside the retrace, so the second wait returns at once.
    // 160 take 64,000 ns and outlast it: the second wait runs to the next refresh, and the next
    // frame's first wait to the one after.
    for (const Case c : {Case{0, 1}, Case{16, 1}, Case{150, 1}, Case{160, 2}, Case{256, 2}}) {
        pc::PcModel model;
        intro::Player p{image, model};
        model.advanceTo(kAfterRetrace);
        mainLoopFrame(model, p, c.entries);  // settles on a retrace
        const uint64_t first = model.refreshIndex();
        for (int frame = 0; frame < 10; ++frame) mainLoopFrame(model, p, c.entries);
        EXPECT_EQ(model.refreshIndex() - first, 10 * c.refreshes) << c.entries << " entries";
    }
}

}  // namespace
}  // namespace pc_test
