#include "pc/pc_model.h"

#include <algorithm>

#include "pc/bus_costs.h"
#include "pc/pc_model_state.h"

namespace pc {

namespace {
constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint16_t kDacReadIndexPort = 0x3C7;
constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;
constexpr uint16_t kPitData2 = 0x42;
constexpr uint16_t kPitControl = 0x43;
constexpr uint16_t kSpeakerPort = 0x61;
constexpr uint32_t kTicksPerDay = 0x1800B0;

bool isVgaPort(uint16_t port) {
    return (port >= 0x3C0 && port <= 0x3CF) || port == 0x3D4 || port == 0x3D5;
}
}  // namespace

// --- the timeline ---

PcModel::State::State() {
    vectors.fill(kBiosIret);
    vectors[0x08] = {0xF000, 0xFEA5};
    vectors[0x09] = {0xF000, 0xE987};
    vectors[0x10] = {0xC000, 0x0100};
    vectors[0x16] = {0xF000, 0xE82E};
    vectors[0x1A] = {0xF000, 0xFE6E};
    vectors[0x1F] = {VideoRom::kSegment, VideoRom::kFont8x8Upper};
    vectors[0x43] = {VideoRom::kSegment, VideoRom::kFont8x16};
    tick.step();        // tick 0 is the start itself; the first falls due one period later
    updateNextEvent();  // refresh 0 begins at time 0
}

void PcModel::State::updateNextEvent() {
    const uint64_t key = nextKey < scheduledKeys.size() ? scheduledKeys[nextKey].timeNs : kNever;
    nextEventNs = std::min({nextRefreshNs, visibleLinesEndNs, tick.time(), key, stopNs});
    updateQuiet();
}

void PcModel::State::handleDueEvents() {
    while (nextEventNs <= now) handleNextEvent();
}

void PcModel::State::idleUntil(uint64_t target) {
    while (nextEventNs <= target) {
        now = std::max(now, nextEventNs);
        handleNextEvent();
    }
    now = std::max(now, target);
}

// Events at the same time are handled refresh first, then the end of its
// visible lines, then tick, then keystroke; the stop comes last, so a frame, a
// tick or a key due at the stop time still happens.
void PcModel::State::handleNextEvent() {
    const uint64_t at = nextEventNs;
    if (at > reportedUntil) {
        if (observer) observer->onAdvance(reportedUntil, at);
        reportedUntil = at;
    }
    if (nextRefreshNs == at) {
        startRefresh();
    } else if (visibleLinesEndNs == at) {
        endVisibleLines(at);
    } else if (tick.time() == at) {
        tick.step();
        updateNextEvent();
        ++pendingTicks;
        ++tickActivity;
        deliverPendingTicks();
    } else if (nextKey < scheduledKeys.size() && scheduledKeys[nextKey].timeNs == at) {
        const uint16_t key = scheduledKeys[nextKey++].key;
        updateNextEvent();
        keyboard.put(key);
    } else {
        stop();
    }
}

void PcModel::State::stop() {
    // Without a run control nextEventNs stays on the stop, so every later
    // seam call throws too.
    if (!control) throw RunStopped{};
    stopNs = kNever;
    updateNextEvent();
    control->stopped();
}

// A refresh begins with its vertical retrace. Its picture is drawn when the
// observer wants it; the picture that stands before refresh 0's is complete
// is the display the player starts on.
void PcModel::State::startRefresh() {
    if (displayStarted) ++currentRefresh;
    displayStarted = true;
    beam.startNextRefresh();
    const bool draw = observer == nullptr || observer->wantsPicture(currentRefresh);
    if (draw && currentRefresh == 0) raster.showNow(vga, 0);
    raster.beginRefresh(currentRefresh, draw);
    visibleLinesEndNs = beam.lineStartNs(kFirstVisibleLine + kVisibleLines);
    beamChanged();
}

// The times that follow from where the beam is, again after a change of the
// line length.
void PcModel::State::beamChanged() {
    nextRefreshNs = beam.nextRefreshNs();
    retraceEnd = beam.lineStartNs(kRetraceLines);
    if (visibleLinesEndNs != kNever)
        visibleLinesEndNs = beam.lineStartNs(kFirstVisibleLine + kVisibleLines);
    setNextLine(raster.drawing()
                    ? beam.lineStartNs(kFirstVisibleLine + static_cast<unsigned>(raster.nextLine()))
                    : kNever);
    updateNextEvent();
}

// The picture of the refresh is complete: the last visible line is done.
void PcModel::State::endVisibleLines(uint64_t at) {
    visibleLinesEndNs = kNever;
    setNextLine(kNever);
    raster.complete(vga);
    updateNextEvent();
    if (observer) observer->onRefresh(at, currentRefresh);
}

void PcModel::State::drawLinesUntilNow() {
    const unsigned started = beam.lineAt(now) + 1;  // lines whose start is at or before now
    const unsigned visible =
        std::clamp(started, kFirstVisibleLine, kFirstVisibleLine + kVisibleLines);
    raster.drawUntil(vga, static_cast<int>(visible - kFirstVisibleLine));
    setNextLine(visible < kFirstVisibleLine + kVisibleLines ? beam.lineStartNs(visible) : kNever);
}

// A mode set switches the dot clock: the lines after the one under way take
// the new mode's length.
void PcModel::State::setVideoMode(uint8_t mode) {
    drawStartedLines();
    vga.setMode(mode);
    const ExactTime line = scanLineLength(vga.mode());
    if (line.ns != beam.lineLength().ns || line.part != beam.lineLength().part) {
        beam.changeLineLength(line, beam.lineAt(now) + 1);
        beamChanged();
    }
}

// The BIOS timer interrupt: the count advances (back to 0 at midnight, with
// the day-change flag set), then INT 1Ch. A tick that falls due while the
// handler runs waits until it has returned, so the handler never runs twice
// at once.
void PcModel::State::deliverPendingTicks() {
    while (pendingTicks > 0 && interruptsEnabled && !inTickHandler) {
        --pendingTicks;
        ++tickActivity;
        uint32_t count = biosData.tickCount() + 1;
        if (count >= kTicksPerDay) {
            count = 0;
            biosData.setByte(bda::kMidnightFlag, 1);
        }
        biosData.setTickCount(count);
        if (tickHandler >= 0) runTick();
    }
}

void PcModel::State::runTick() {
    struct Guard {
        State& s;
        bool flag;
        ~Guard() {
            s.inTickHandler = false;
            s.interruptsEnabled = flag;  // IRET restores the flags
        }
    } guard{*this, interruptsEnabled};
    inTickHandler = true;
    const HostHandler& h = hostHandlers[static_cast<size_t>(tickHandler)];
    h.function(h.context);
}

void PcModel::State::speakerChanged() {
    if (observer) observer->onSpeaker(now, pit.gate(), pit.divisor());
}

// --- set-up and control ---

PcModel::PcModel() : state_(std::make_unique<State>()) {}
PcModel::~PcModel() = default;

void PcModel::setObserver(Observer* observer) { state_->observer = observer; }
void PcModel::setRunControl(RunControl* control) { state_->control = control; }

void PcModel::loadTextScreen(const uint8_t (&characters)[25][80], int cursorRow, int cursorColumn) {
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            state_->vga.setTextCell(row, column, characters[row][column], 0x07);
    cursorRow = std::clamp(cursorRow, 0, 24);
    cursorColumn = std::clamp(cursorColumn, 0, 79);
    state_->vga.setCursor(cursorRow, cursorColumn);
    state_->biosData.setCursor(cursorRow, cursorColumn);
}

void PcModel::scheduleKey(uint64_t timeNs, uint16_t key) {
    State& s = *state_;
    const auto from = s.scheduledKeys.begin() + static_cast<std::ptrdiff_t>(s.nextKey);
    const auto at =
        std::upper_bound(from, s.scheduledKeys.end(), timeNs,
                         [](uint64_t t, const ScheduledKey& k) { return t < k.timeNs; });
    s.scheduledKeys.insert(at, ScheduledKey{timeNs, key});
    s.updateNextEvent();
}

void PcModel::stopAt(uint64_t timeNs) {
    state_->stopNs = timeNs;
    state_->updateNextEvent();
}

void PcModel::advanceTo(uint64_t timeNs) {
    state_->sync();
    state_->idleUntil(timeNs);
}

void PcModel::setTickCount(uint32_t count) { state_->biosData.setTickCount(count); }

void PcModel::setShortPaths(bool enabled) {
    state_->shortPaths = enabled;
    state_->updateQuiet();
}

uint64_t PcModel::now() const { return state_->now; }
uint64_t PcModel::refreshIndex() const { return state_->currentRefresh; }
uint64_t PcModel::scanLineStartNs(unsigned line) const { return state_->beam.lineStartNs(line); }
uint64_t PcModel::nextPictureNs() const {
    const State& s = *state_;
    if (!s.displayStarted) return s.beam.lineStartNs(kFirstVisibleLine + kVisibleLines);
    if (s.visibleLinesEndNs != kNever) return s.visibleLinesEndNs;
    return later(s.beam.lineStart(kLinesPerRefresh), s.beam.lineLength(),
                 kFirstVisibleLine + kVisibleLines)
        .ns;
}
void PcModel::renderFrame(Frame& out) const { out = state_->raster.latest(); }
const Frame& PcModel::picture() const { return state_->raster.latest(); }
const Vga& PcModel::vga() const { return state_->vga; }
uint8_t PcModel::port61() const { return state_->pit.port61(); }
uint16_t PcModel::speakerDivisor() const { return state_->pit.divisor(); }
uint32_t PcModel::tickCount() const { return state_->biosData.tickCount(); }
int PcModel::keysWaiting() const { return state_->keyboard.size(); }
bool PcModel::interruptsEnabled() const { return state_->interruptsEnabled; }

// --- ports ---
//
// The DAC's ports carry nearly every port access the player makes (a cycling
// pass moves an entry in eight). While nothing needs the model's attention
// they take a short path; otherwise, and for every other port, the full one:
// events due first, the lines the beam has started drawn before a change,
// the access, its cost, the events it reaches.
//
// The short paths are a few instructions: they are to be inlined wherever a
// call is seen to reach them (with link-time optimisation, at the player's
// calls through the seam), however the compiler would weigh them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"  // not declared inline: the seam calls them virtually

[[gnu::always_inline]] void PcModel::out8(uint16_t port, uint8_t value) {
    State& s = *state_;
    if (port == kDacDataPort && s.quietAfter(kPortAccessNs)) [[likely]] {
        s.vga.writeDacData(value);
    } else if ((port == kDacReadIndexPort || port == kDacWriteIndexPort) &&
               s.quietAfter(kPortAccessNs)) [[likely]] {
        s.vga.setDacIndex(port == kDacReadIndexPort, value);
    } else {
        return s.out8(port, value);
    }
    s.now += kPortAccessNs;
}

[[gnu::always_inline]] uint8_t PcModel::in8(uint16_t port) {
    State& s = *state_;
    if (port != kDacDataPort || !s.quietAfter(kPortAccessNs)) [[unlikely]]
        return s.in8(port);
    s.now += kPortAccessNs;
    return s.vga.readDacData();
}

// A string of DAC accesses that ends before anything needs the model's
// attention goes at once; any other is its accesses one by one.
[[gnu::always_inline]] void PcModel::repOut8(uint16_t port, const uint8_t* source, size_t count) {
    State& s = *state_;
    if (port != kDacDataPort || !s.quietAfter(count * kPortAccessNs)) [[unlikely]]
        return s.repOut8(port, source, count);
    s.vga.writeDacString(source, count);
    s.now += count * kPortAccessNs;
}

[[gnu::always_inline]] void PcModel::repIn8(uint16_t port, uint8_t* destination, size_t count) {
    State& s = *state_;
    if (port != kDacDataPort || !s.quietAfter(count * kPortAccessNs)) [[unlikely]]
        return s.repIn8(port, destination, count);
    s.vga.readDacString(destination, count);
    s.now += count * kPortAccessNs;
}

void PcModel::State::out8(uint16_t port, uint8_t value) {
    sync();
    if (isVgaPort(port)) {
        drawStartedLines();
        vga.writePort(port, value);
    } else if (port == kSpeakerPort) {
        if (pit.writePort61(value, now)) speakerChanged();
    } else if (port == kPitData2) {
        if (pit.writeData(value, now)) speakerChanged();
    } else if (port == kPitControl) {
        pit.writeControl(value, now);
    }
    spend(kPortAccessNs);
}

// A string as its accesses one by one (each on the full path, which gives
// what the short one would).
void PcModel::State::repOut8(uint16_t port, const uint8_t* source, size_t count) {
    for (size_t i = 0; i < count; ++i) out8(port, source[i]);
}

void PcModel::State::repIn8(uint16_t port, uint8_t* destination, size_t count) {
    for (size_t i = 0; i < count; ++i) destination[i] = in8(port);
}

uint8_t PcModel::State::in8(uint16_t port) {
    sync();
    uint8_t value = 0xFF;
    if (port == kInputStatus1) {
        // Outside a retrace nothing can set the flag before the next refresh
        // starts: go there rather than spin.
        if (!inRetrace()) idleUntil(nextRefreshNs);
        value = vga.readInputStatus1(inRetrace());
    } else if (isVgaPort(port)) {
        value = vga.readPort(port);
    } else if (port == kSpeakerPort) {
        value = pit.port61();
    } else if (port == kPitData2) {
        value = pit.readData(now);
    }
    spend(kPortAccessNs);
    return value;
}

// The interrupt flag costs no bus time, and sync() is already one comparison
// while nothing is due: the short path needs only that (and, for sti, no
// tick waiting to be delivered).
[[gnu::always_inline]] void PcModel::cli() {
    State& s = *state_;
    s.sync();
    s.interruptsEnabled = false;
}

[[gnu::always_inline]] void PcModel::sti() {
    State& s = *state_;
    s.sync();
    s.interruptsEnabled = true;
    if (s.pendingTicks > 0) [[unlikely]]
        s.deliverPendingTicks();
}

#pragma GCC diagnostic pop

}  // namespace pc
