// The PC the player runs on: one emulated timeline driving the VGA and the
// display drawn line by line as the beam goes, the BIOS tick with its INT 08h
// -> INT 1Ch chain, PIT channel 2 and the speaker gate, the BIOS keyboard
// buffer and the DOS calls, behind the seam.
//
// Time is in nanoseconds from the start of the player. Work on the emulated
// CPU is free except bus traffic (see bus_costs.h); polls of a status that
// cannot change before the next event move time to that event.
//
// The display: each refresh is 449 scan lines from the start of its vertical
// retrace (bus_costs.h), and each of its 400 visible lines shows video memory,
// the DAC, the screen-off bit, the character generator and the mode as they
// are when the beam starts that line. A refresh's picture is complete at the
// end of its last visible line, in both forms of pc::Frame (RGB, and the
// indexed form with whether it is exact). Before refresh 0's is complete, the
// picture is the display as it stands when refresh 0 begins (the screen the
// player starts on), drawn if refresh 0's picture is wanted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pc/frame.h"
#include "pc/seam.h"
#include "pc/vga.h"

namespace pc {

// What the front ends watch. Every call happens on the emulated timeline, from
// inside a seam call of the player (so the model's state is consistent).
class Observer {
   public:
    virtual ~Observer() = default;
    // Refresh `index` (from 0) begins, with its vertical retrace: should its
    // picture be drawn? A picture not drawn is never complete, and the latest
    // complete picture stays the one before. Drawing costs one pass over the
    // picture; say no when nothing will look at it. With no observer, every
    // picture is drawn.
    virtual bool wantsPicture(uint64_t /*index*/) { return true; }
    // The picture of refresh `index` is complete at timeNs, the end of its
    // last visible line (scan line 436): every line shows the display as it
    // was when the beam started that line. PcModel::picture and renderFrame
    // give it from now until the next picture is complete. Called for every
    // refresh, drawn or not.
    virtual void onRefresh(uint64_t /*timeNs*/, uint64_t /*index*/) {}
    // Port 61h bits 0-1 or channel 2's divisor changed.
    virtual void onSpeaker(uint64_t /*timeNs*/, uint8_t /*gate*/, uint16_t /*divisor*/) {}
    // A video mode set (INT 10h AH = 00h).
    virtual void onModeSet(uint64_t /*timeNs*/, uint8_t /*mode*/) {}
    // The player took a keystroke from the BIOS buffer.
    virtual void onKeyTaken(uint64_t /*timeNs*/, uint16_t /*key*/) {}
    // A character written to DOS standard output.
    virtual void onStdout(uint64_t /*timeNs*/, uint8_t /*character*/) {}
    // Emulated time advances from `fromNs` to `toNs`: called before each event
    // (a refresh, the end of its visible lines, a tick, a keystroke, the stop)
    // is handled, covering the time since the previous call, idle waits and
    // bus costs alike; the calls tile the timeline. Nothing that is shown
    // completes in between, so the latest complete picture now is the one
    // shown at any time in [fromNs, toNs). The window front end paces itself
    // against the wall clock here.
    virtual void onAdvance(uint64_t /*fromNs*/, uint64_t /*toNs*/) {}
};

// Who drives the run decides what happens where it stops and where it ends.
// Without one, the model throws RunStopped and ProcessEnded out of the seam
// call, and the player's flow unwinds to whoever called it.
class RunControl {
   public:
    virtual ~RunControl() = default;
    // Emulated time has reached the stop time, every event due by then handled
    // (or the player waits for a keystroke while none is scheduled and no stop
    // is set, so that nothing could ever happen). The stop is cleared first:
    // when this returns, the run goes on until the next stop set.
    virtual void stopped() = 0;
    // The process ended (INT 21h function 4Ch); must not return.
    [[noreturn]] virtual void processEnded(uint8_t returnCode) = 0;
};

// The display's timing when it has kept `mode` (13h or 03h) since time 0; the
// model starts in text mode, and a mode set changes the length of the scan
// lines after the one under way. Exact: scan line n of the run starts at
// floor(n x line length).
uint64_t scanLineStartNs(uint8_t mode, uint64_t refresh, unsigned line);
// When refresh `index` starts: scan line 0, the start of its vertical retrace.
uint64_t refreshStartNs(uint8_t mode, uint64_t index);
// When the picture of refresh `index` is complete: the start of scan line 437.
uint64_t pictureCompleteNs(uint8_t mode, uint64_t index);
// The time of BIOS tick `index` (1-based: the first tick after start).
uint64_t tickTimeNs(uint64_t index);

// A keystroke as the BIOS buffer holds it: scan code high, character low.
inline constexpr uint16_t kSpaceKey = 0x3920;

class PcModel : public Seam {
   public:
    PcModel();
    ~PcModel() override;

    // --- set-up and control by the front end ---
    void setObserver(Observer* observer);
    void setRunControl(RunControl* control);
    // The text screen DOS shows at start: 25 rows of 80 code-page-437 bytes,
    // light grey on black, and the cursor.
    void loadTextScreen(const uint8_t (&characters)[25][80], int cursorRow, int cursorColumn);
    // A keystroke enters the BIOS keyboard buffer at that time (dropped, as by
    // the BIOS, when the 15-keystroke buffer is full).
    void scheduleKey(uint64_t timeNs, uint16_t key = kSpaceKey);
    // The run stops once emulated time reaches this: seam calls throw
    // RunStopped, or the run control's stopped() is called.
    void stopAt(uint64_t timeNs);
    // Idle time passes until timeNs (as if the CPU spun), every event on the
    // way handled; at once when timeNs is not ahead.
    void advanceTo(uint64_t timeNs);
    // The BIOS tick count at 0040:006Ch (what DOS had at start; 0 unless set).
    void setTickCount(uint32_t count);
    // The short paths of the DAC's ports (on unless turned off): accesses
    // that nothing can meet go at once. Tests turn them off to show that a
    // run is the same to the nanosecond without them.
    void setShortPaths(bool enabled);

    uint64_t now() const;
    // The refresh under way (the last to have started its retrace).
    uint64_t refreshIndex() const;
    // When scan line `line` (0-449) of the refresh under way starts; line 449
    // is the next refresh's start.
    uint64_t scanLineStartNs(unsigned line) const;
    // When the next picture will be complete: that of the refresh under way
    // if its visible lines are still to end, else the next refresh's (a mode
    // set before then moves it by up to 63 ns).
    uint64_t nextPictureNs() const;
    // The latest complete picture (of the refreshes whose picture was drawn),
    // with its indexed form: what the display shows now. picture() is valid
    // until the next picture is complete; renderFrame copies it.
    const Frame& picture() const;
    void renderFrame(Frame& out) const;
    const Vga& vga() const;
    uint8_t port61() const;
    // Channel 2's divisor as loaded; 0 stands for 65,536.
    uint16_t speakerDivisor() const;
    uint32_t tickCount() const;
    int keysWaiting() const;
    bool interruptsEnabled() const;

    // --- the seam ---
    void out8(uint16_t port, uint8_t value) override;
    uint8_t in8(uint16_t port) override;
    void repOut8(uint16_t port, const uint8_t* source, size_t count) override;
    void repIn8(uint16_t port, uint8_t* destination, size_t count) override;
    void cli() override;
    void sti() override;
    void biosSetVideoMode(uint8_t mode) override;
    FarPtr biosFontInfo(uint8_t selector) override;
    bool biosKeyAvailable() override;
    uint16_t biosReadKey() override;
    FarPtr dosGetVector(uint8_t interrupt) override;
    void dosSetVector(uint8_t interrupt, FarPtr vector) override;
    void dosWriteChar(uint8_t character) override;
    [[noreturn]] void dosExit(uint8_t returnCode) override;
    FarPtr handlerVector(InterruptHandler handler, void* context) override;
    uint16_t readBiosDataWord(uint16_t offset) override;
    uint8_t readByte(FarPtr address) override;
    void writeByte(FarPtr address, uint8_t value) override;
    void readBlock(FarPtr source, uint8_t* destination, size_t count) override;
    void writeBlock(FarPtr destination, const uint8_t* source, size_t count) override;

   private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace pc
