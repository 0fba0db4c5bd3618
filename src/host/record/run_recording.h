// A recording fed from a run on the PC model: the picture of every refresh as
// it begins, the speaker's sound, and, when the intro ends, its final screen
// held for the tail (the display keeps refreshing it, blinking cursor and
// all, as the monitor would).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/record/recording.h"
#include "pc/frame.h"
#include "pc/pc_model.h"
#include "pc/speaker_synth.h"

namespace host::record {

// How long the final text screen is held after the intro ends, by default.
inline constexpr uint64_t kDefaultTailNs = 2'000'000'000;

class RunRecording {
   public:
    // From now on (the run's start, or any moment of it).
    RunRecording(const pc::PcModel& model, std::unique_ptr<Recording> recording, uint64_t tailNs);

    // The model's events, passed on by the front end's observer.
    void onRefresh(uint64_t timeNs, uint64_t index);
    void onSpeaker(uint64_t timeNs, uint8_t gate, uint16_t divisor);

    // The run is over at endNs; `ended` says the intro ended (then the tail
    // follows). Writes the file; throws OutputError.
    void finish(uint64_t endNs, bool ended);

    // How far the recording has come, in emulated ns.
    uint64_t recordedNs() const { return lastNs_; }

   private:
    void soundUntil(uint64_t timeNs);

    const pc::PcModel& model_;
    std::unique_ptr<Recording> recording_;
    uint64_t tailNs_;
    pc::SpeakerSynth synth_;
    // The synth's sample 0 is emulated sample firstSample_, at originNs_: 0
    // for a recording from the start, so that its samples are the --wav's.
    uint64_t firstSample_;
    uint64_t originNs_;
    std::vector<int16_t> samples_;
    pc::Frame frame_;
    uint64_t lastNs_ = 0;
};

}  // namespace host::record
