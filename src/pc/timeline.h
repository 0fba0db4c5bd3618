// Exact event times of the model's clocks: the BIOS tick and the display's
// scan lines. Each is a whole number of periods of a crystal whose period is
// not a whole number of nanoseconds, so times are kept as whole nanoseconds
// and a remainder: stepping adds the period exactly, with no drift however
// long the run. An event falls due at the whole nanosecond its exact time
// lies in.
#pragma once

#include <cstdint>

#include "pc/bus_costs.h"

namespace pc {

// The times floor(k x numerator / denominator) ns for k = 0, 1, 2, ...
class ExactSteps {
   public:
    constexpr ExactSteps(uint64_t numerator, uint64_t denominator)
        : quotient_(numerator / denominator),
          remainder_(numerator % denominator),
          denominator_(denominator) {}

    // The time of step k, computed directly (k x remainder cannot overflow for
    // any run shorter than centuries).
    constexpr uint64_t at(uint64_t k) const {
        return k * quotient_ + (k * remainder_) / denominator_;
    }

    // The current step, its time, and the part of a nanosecond it is behind
    // the exact value, in units of 1 / denominator.
    constexpr uint64_t index() const { return index_; }
    constexpr uint64_t time() const { return time_; }

    constexpr void step() {
        ++index_;
        time_ += quotient_;
        fraction_ += remainder_;
        if (fraction_ >= denominator_) {
            fraction_ -= denominator_;
            ++time_;
        }
    }

   private:
    uint64_t quotient_, remainder_, denominator_;
    uint64_t index_ = 0, time_ = 0, fraction_ = 0;
};

constexpr ExactSteps tickSteps() {
    return ExactSteps(kPitCountsPerTick * 1000000000ull, kPitClockHz);
}

// --- the beam ---

// Both dot clocks have a period that is a whole number of 1 / kBeamDenominator
// ns: 25.175 MHz lasts 40,000 / 1,007 ns, 28.322 MHz 500,000 / 14,161 ns.
inline constexpr uint64_t kBeamDenominator = 1007ull * 14161ull;
static_assert(kGraphicsClockHz * 40000 == 1000000000ull * 1007);
static_assert(kTextClockHz * 500000 == 1000000000ull * 14161);

// A moment or a length on the beam's clock: whole nanoseconds and a part of a
// nanosecond in units of 1 / kBeamDenominator.
struct ExactTime {
    uint64_t ns = 0;
    uint64_t part = 0;
};

// `time` plus `times` lengths of `span` (times x part stays far below 2^64
// for any length of run, the spans being under 32 us).
constexpr ExactTime later(ExactTime time, ExactTime span, uint64_t times) {
    const uint64_t parts = time.part + times * span.part;
    return {time.ns + times * span.ns + parts / kBeamDenominator, parts % kBeamDenominator};
}

// The length of one scan line in a video mode: 800 clocks at 25.175 MHz in
// mode 13h, 900 dots at 28.322 MHz in text mode.
constexpr ExactTime scanLineLength(uint8_t mode) {
    const uint64_t parts =
        mode == 0x13 ? kGraphicsClocksPerLine * 40000 * 14161 : kTextDotsPerLine * 500000 * 1007;
    return {parts / kBeamDenominator, parts % kBeamDenominator};
}

// Where the beam is: the scan lines of the refresh under way. A refresh
// starts where the previous one's line 449 would; a change of the line length
// (a mode set switches the dot clock) holds from a given line on.
class Beam {
   public:
    explicit Beam(ExactTime line) : line_(line), startLine_(line) {}

    // The next refresh begins at the end of the current one (the first call
    // begins refresh 0 at time 0).
    void startNextRefresh() {
        start_ = next_;
        anchor_ = start_;
        anchorLine_ = 0;
        startLine_ = line_;
        next_ = later(start_, line_, kLinesPerRefresh);
    }
    // Lines from `fromLine` of this refresh on last `line` each.
    void changeLineLength(ExactTime line, unsigned fromLine) {
        anchor_ = lineStart(fromLine);
        anchorLine_ = fromLine;
        line_ = line;
        next_ = later(anchor_, line_, kLinesPerRefresh - fromLine);
    }

    ExactTime lineStart(unsigned line) const {
        return line >= anchorLine_ ? later(anchor_, line_, line - anchorLine_)
                                   : later(start_, startLine_, line);
    }
    uint64_t lineStartNs(unsigned line) const { return lineStart(line).ns; }
    uint64_t nextRefreshNs() const { return next_.ns; }
    ExactTime lineLength() const { return line_; }

    // The last line of this refresh whose start is at or before `ns` (not
    // before the refresh's start).
    unsigned lineAt(uint64_t ns) const {
        unsigned line = anchorLine_;
        if (ns > anchor_.ns) line += static_cast<unsigned>((ns - anchor_.ns) / line_.ns);
        if (line > kLinesPerRefresh) line = kLinesPerRefresh;
        // The estimate divides by the whole nanoseconds of a line: at most one over.
        while (line > 0 && lineStartNs(line) > ns) --line;
        while (line < kLinesPerRefresh && lineStartNs(line + 1) <= ns) ++line;
        return line;
    }

   private:
    ExactTime start_, anchor_, next_;
    unsigned anchorLine_ = 0;
    ExactTime line_, startLine_;
};

}  // namespace pc
