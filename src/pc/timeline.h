// Exact event times of the model's two clocks, the display refresh and the
// BIOS tick. Both are a whole number of clocks of a crystal whose period is not
// a whole number of nanoseconds, so times are kept as an integer part and a
// remainder: stepping adds the period exactly, with no drift however long the
// run.
#pragma once

#include <cstdint>

#include "pc/bus_costs.h"

namespace pc {

// The times floor(k x numerator / denominator) ns for k = 0, 1, 2, ...
class ExactSteps {
public:
    constexpr ExactSteps(uint64_t numerator, uint64_t denominator)
        : quotient_(numerator / denominator), remainder_(numerator % denominator), denominator_(denominator) {}

    // The time of step k, computed directly (k x remainder cannot overflow for
    // any run shorter than centuries).
    constexpr uint64_t at(uint64_t k) const { return k * quotient_ + (k * remainder_) / denominator_; }

    // The current step, its time, and the part of a nanosecond it is behind
    // the exact value, in units of 1 / denominator.
    constexpr uint64_t index() const { return index_; }
    constexpr uint64_t time() const { return time_; }
    constexpr uint64_t fraction() const { return fraction_; }
    constexpr uint64_t denominator() const { return denominator_; }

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

// A pixel clock of 25.175 MHz lasts 1,000 / 25.175 = 40,000 / 1,007 ns.
inline constexpr uint64_t kPixelClockNumerator = 40000;
inline constexpr uint64_t kPixelClockDenominator = 1007;
static_assert(kPixelClockHz * kPixelClockNumerator == 1000000000ull * kPixelClockDenominator);

inline constexpr uint64_t kClocksPerRefresh = kClocksPerLine * kLinesPerRefresh;
inline constexpr uint64_t kRetraceClocks = kClocksPerLine * kRetraceLines;

constexpr ExactSteps refreshSteps() {
    return ExactSteps(kClocksPerRefresh * kPixelClockNumerator, kPixelClockDenominator);
}
constexpr ExactSteps tickSteps() { return ExactSteps(kPitCountsPerTick * 1000000000ull, kPitClockHz); }

// The end of the retrace of the refresh that `refresh` stands on.
constexpr uint64_t retraceEndNs(const ExactSteps& refresh) {
    return refresh.time() +
           (refresh.fraction() + kRetraceClocks * kPixelClockNumerator) / kPixelClockDenominator;
}

}  // namespace pc
