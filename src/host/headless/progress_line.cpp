/*
 * Rewrites one status line in place while a recording runs, setting emulated time against a steady
 * wall clock. onRefresh drops the refreshes that come before next_, and both it and finish print
 * through show. expectedRunNs estimates the run's length from the options; progressOnTerminal
 * gives that estimate to a new line, or makes none.
 */
#include "host/headless/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "host/run/run_options.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kEvery = std::chrono::milliseconds(200);
// What an intro's exit takes after its key, about: the exit transition and
// the fade to the text screen.
constexpr uint64_t kExitNs = 1'500'000'000;

double seconds(uint64_t ns) { return static_cast<double>(ns) * 1e-9; }

}  // namespace

ProgressLine::ProgressLine(std::ostream& out, std::string name, uint64_t expectedNs)
    : out_(out),
      name_(std::move(name)),
      expectedNs_(expectedNs),
      start_(Clock::now()),
      next_(start_ + kEvery) {}

void ProgressLine::onRefresh(uint64_t timeNs, uint64_t /*index*/) {
    const auto now = Clock::now();
    if (now < next_) return;
    // Counted from now, not from the old next_, so a slow stretch is not followed by a burst of
    // rewrites.
    next_ = now + kEvery;
    show(timeNs, false);
}

void ProgressLine::finish(uint64_t recordedNs) { show(recordedNs, true); }

void ProgressLine::show(uint64_t emulatedNs, bool done) {
    const double wall = std::chrono::duration<double>(Clock::now() - start_).count();
    const double speed = wall > 0 ? seconds(emulatedNs) / wall : 0;
    char line[160];
    int n = 0;
    if (done) {
        n = std::snprintf(line, sizeof line,
                          "introplay: %s  100 %%  %.1f s  %.1f x real time  done in %.1f s",
                          name_.c_str(), seconds(emulatedNs), speed, wall);
    } else if (expectedNs_ > 0) {
        // Never 100 % before the end: the exit may take longer than guessed.
        const double share = std::min(99.0, 100.0 * seconds(emulatedNs) / seconds(expectedNs_));
        // With 20 s of 60 emulated in 5 s of wall time the speed is 4, so 40 / 4 = 10 s are left.
        // Past the estimate the unsigned difference would wrap, hence the 0.
        const double left =
            speed > 0 && expectedNs_ > emulatedNs ? seconds(expectedNs_ - emulatedNs) / speed : 0;
        n = std::snprintf(line, sizeof line,
                          "introplay: %s  %2.0f %%  %.1f s of %.1f  %.1f x real time  %.0f s left",
                          name_.c_str(), share, seconds(emulatedNs), seconds(expectedNs_), speed,
                          left);
    } else {
        n = std::snprintf(line, sizeof line, "introplay: %s  %.1f s  %.1f x real time",
                          name_.c_str(), seconds(emulatedNs), speed);
    }
    // snprintf returns the length it wanted, which can exceed the buffer, or a negative number on
    // failure; at most 159 characters were stored.
    const size_t width = n > 0 ? std::min(static_cast<size_t>(n), sizeof line - 1) : 0;
    // Over the line before: blanks where it was longer.
    out_ << '\r' << std::string(line, width)
         << std::string(shownWidth_ > width ? shownWidth_ - width : 0, ' ');
    // The blanks left the cursor beyond the text; writing the line again puts it back at the
    // text's end.
    if (shownWidth_ > width) out_ << '\r' << std::string(line, width);
    shownWidth_ = width;
    if (done) out_ << '\n';
    out_ << std::flush;
}

uint64_t expectedRunNs(const Options& o) {
    // The first key the intro takes ends it.
    std::optional<uint64_t> exitNs;
    for (const uint64_t key : o.keyAtNs) exitNs = std::min(exitNs.value_or(key), key);
    if (exitNs) *exitNs += kExitNs;
    // Without a key the answer is --until, or 0 for unknown. A key at 10 s puts the exit at 11.5
    // s: --until 11 s gives 11 s with no tail, --until 20 s gives 11.5 s plus a recording's tail.
    if (!exitNs || (o.untilNs && *o.untilNs <= *exitNs)) return o.untilNs.value_or(0);
    return *exitNs + (o.record.file ? o.record.tailNs.value_or(record::kDefaultTailNs) : 0);
}

std::unique_ptr<ProgressLine> progressOnTerminal(const Options& o, const std::string& fit) {
    if (!o.record.file || !::isatty(STDERR_FILENO)) return nullptr;
    return std::make_unique<ProgressLine>(
        std::cerr, o.record.file->filename().string() + (fit.empty() ? "" : " (" + fit + ")"),
        expectedRunNs(o));
}

}  // namespace host
