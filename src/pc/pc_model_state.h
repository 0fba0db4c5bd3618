// The PC model's state and its timeline, shared by the files that implement
// PcModel (ports and time, memory, BIOS and DOS calls). Not for use outside
// the model.
//
// Time moves in two ways: a seam call spends its bus cost, or a poll of a
// status that cannot change before the next event moves straight to that
// event. Either way every event that falls due is handled in time order, at
// the seam call that reaches it: refresh starts, the ends of their visible
// lines, BIOS ticks, scheduled keystrokes and the stop time. nextEventNs is
// the earliest of them, so the common case costs one comparison.
//
// While a picture is drawn, nextLineNs is the start of its next visible line:
// a call that could change what is shown first draws the lines whose start
// has passed (one more comparison), and a block copy is cut at line starts.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "pc/bios_data_area.h"
#include "pc/keyboard_buffer.h"
#include "pc/pc_model.h"
#include "pc/pit_speaker.h"
#include "pc/raster.h"
#include "pc/timeline.h"
#include "pc/video_rom.h"

namespace pc {

inline constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

// Where the default INT 1Ch vector points: the BIOS's own IRET.
inline constexpr FarPtr kBiosIret{0xF000, 0xFF53};
// Host handlers get vectors in a part of the system ROM no program runs.
inline constexpr uint16_t kHostHandlerSegment = 0xF000;
inline constexpr uint16_t kHostHandlerBase = 0xC000;
inline constexpr int kMaxHostHandlers = 16;

struct ScheduledKey {
    uint64_t timeNs;
    uint16_t key;
};

struct PcModel::State {
    State();

    Vga vga;
    BiosDataArea biosData;
    KeyboardBuffer keyboard{biosData};
    PitSpeaker pit;
    VideoRom videoRom;
    Observer* observer = nullptr;
    RunControl* control = nullptr;

    // --- the timeline ---
    uint64_t now = 0;
    uint64_t reportedUntil = 0;  // onAdvance has been told up to here
    uint64_t nextEventNs = 0;
    Beam beam{scanLineLength(vga.mode())};
    bool displayStarted = false;  // refresh 0 has begun
    uint64_t currentRefresh = 0;
    uint64_t nextRefreshNs = 0;
    uint64_t retraceEnd = 0;              // of the current refresh
    uint64_t visibleLinesEndNs = kNever;  // of the current refresh, until handled
    ExactSteps tick = tickSteps();        // stands on the next tick to fall due

    // --- the display ---
    Raster raster;
    uint64_t nextLineNs = kNever;

    // Until this moment nothing needs the model's attention: no event falls
    // due and no line is to be drawn (the earlier of nextEventNs and
    // nextLineNs). A port access that ends before it is carried out on the
    // short path: a comparison, the access, and the time it costs, as a cycle
    // countdown does in an emulator; any other takes the full path.
    uint64_t quietUntil = 0;
    bool shortPaths = true;
    bool quietAfter(uint64_t ns) const { return now + ns < quietUntil; }
    void updateQuiet() { quietUntil = shortPaths ? std::min(nextEventNs, nextLineNs) : 0; }
    void setNextLine(uint64_t ns) {
        nextLineNs = ns;
        updateQuiet();
    }
    std::vector<ScheduledKey> scheduledKeys;
    size_t nextKey = 0;
    uint64_t stopNs = kNever;

    // --- interrupts ---
    bool interruptsEnabled = true;
    bool inTickHandler = false;
    uint32_t pendingTicks = 0;
    // Ticks fallen due plus ticks delivered: the tick-count poll moves time
    // only when neither has happened since the previous read of that word.
    uint64_t tickActivity = 0;
    std::array<uint64_t, 2> tickActivityAtRead{kNever, kNever};

    std::array<FarPtr, 256> vectors{};
    struct HostHandler {
        InterruptHandler function;
        void* context;
    };
    std::array<HostHandler, kMaxHostHandlers> hostHandlers{};
    int hostHandlerCount = 0;
    int tickHandler = -1;  // the host handler INT 1Ch points to, if any

    // Handle every event due by now; stops at the stop time.
    void sync() {
        if (nextEventNs <= now) handleDueEvents();
    }
    // Bus traffic: time passes, and events it reaches are handled.
    void spend(uint64_t ns) {
        now += ns;
        sync();
    }
    // Idle time passes until `target` (a poll that waits).
    void idleUntil(uint64_t target);
    void handleDueEvents();
    void handleNextEvent();
    void updateNextEvent();
    void startRefresh();
    void endVisibleLines(uint64_t at);
    void beamChanged();
    void deliverPendingTicks();
    void runTick();
    void enterKey(uint16_t key);
    // The stop time has come, or nothing can ever happen.
    void stop();
    void speakerChanged();

    bool inRetrace() const { return now < retraceEnd; }

    // Before a change that could alter what is shown: the lines the beam has
    // started show the state as it was.
    void drawStartedLines() {
        if (now >= nextLineNs) drawLinesUntilNow();
    }
    void drawLinesUntilNow();
    // The full path of a port access, and of a string of them.
    void out8(uint16_t port, uint8_t value);
    uint8_t in8(uint16_t port);
    void repOut8(uint16_t port, const uint8_t* source, size_t count);
    void repIn8(uint16_t port, uint8_t* destination, size_t count);
    uint64_t lineCutFor(uint32_t linear, size_t count) const;
    void setVideoMode(uint8_t mode);

    // --- memory ---
    uint8_t readLinear(uint32_t linear);
    void writeLinear(uint32_t linear, uint8_t value);
    void transferBlock(FarPtr address, uint8_t* read, const uint8_t* write, size_t count);
};

}  // namespace pc
