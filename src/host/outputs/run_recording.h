// The recording of a run (--record), one of the run's outputs. What records
// is a library above the outputs (host/record/, FFmpeg's): the program that
// links it installs its maker at start, and without one --record is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/files/atomic_output.h"
#include "host/run/run_options.h"
#include "host/run/session.h"
#include "pc/pc_model.h"

namespace host {

class RunRecording : public SessionObserver {
   public:
    // The run is over at endNs (its sound delivered up to there); `ended`
    // says the intro ended it, and then the tail follows. Writes the rest of
    // the file: it is complete, to be put in place with the run's other
    // outputs. Throws OutputError.
    virtual void finish(uint64_t endNs, bool ended) = 0;
    virtual AtomicOutput& output() = 0;
    // How far the recording has come, in emulated ns (the tail included).
    virtual uint64_t recordedNs() const = 0;
    // How its picture fills a frame of another shape, for the progress line
    // ("4:3 pillarboxed in 1920x1080"); empty for a 4:3 frame.
    virtual std::string pictureFit() const = 0;
};

// Opens the recording `options` ask for, starting with the picture `model`
// shows now. Throws OutputError.
using RunRecordingMaker = std::unique_ptr<RunRecording> (*)(const pc::PcModel& model,
                                                            const RecordOptions& options);
void installRecorder(RunRecordingMaker make);

// The installed maker's recording; throws OutputError when none is installed.
std::unique_ptr<RunRecording> startRunRecording(const pc::PcModel& model,
                                                const RecordOptions& options);

}  // namespace host
