// The progress of a long headless recording, on a terminal: one line on
// standard error, rewritten a few times a second, with the share of the run
// done, the emulated seconds, the speed as a multiple of real time and the
// time left:
//
//     introplay: intro.mp4  42 %  25.3 s of 60.0  4.4 x real time  8 s left
//
// with how the picture fills a frame of another shape after the name
// ("intro.mp4 (4:3 pillarboxed in 1920x1080)"), and at the end the same line
// once more, for the whole run. Nothing when standard error is not a
// terminal (a log file, a pipe), so scripts see only what they saw before.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "host/run/run_options.h"
#include "host/run/session.h"

namespace host {

class ProgressLine : public SessionObserver {
   public:
    // `expectedNs`: how much emulated time the run is expected to take (the
    // share done is counted against it; 0 when not known).
    ProgressLine(std::ostream& out, std::string name, uint64_t expectedNs);

    void onRefresh(uint64_t timeNs, uint64_t index) override;
    // The run and its recording are over at `recordedNs` of emulated time.
    void finish(uint64_t recordedNs);

   private:
    void show(uint64_t emulatedNs, bool done);

    std::ostream& out_;
    std::string name_;
    uint64_t expectedNs_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point next_;  // when the line is next rewritten
    size_t shownWidth_ = 0;
};

// The emulated time a run of these options is expected to take: to --until,
// or to a little after the last --key-at (the intro's exit), and the tail of
// a recording.
uint64_t expectedRunNs(const Options& options);

// The progress line of a headless run that records, when standard error is
// a terminal; null otherwise. `fit`, how the picture fills the frame, follows
// the file's name when not empty.
std::unique_ptr<ProgressLine> progressOnTerminal(const Options& options, const std::string& fit);

}  // namespace host
