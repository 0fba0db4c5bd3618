// The headless recorder: watches the PC model as the intro runs on it and
// writes what was asked for, as the timeline reaches it. Screenshots are
// rendered only for the refreshes they show; sound and events stream to their
// files, so memory stays flat however long the run.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "host/event_log.h"
#include "host/options.h"
#include "host/screenshot_schedule.h"
#include "host/wav_writer.h"
#include "pc/frame.h"
#include "pc/pc_model.h"
#include "pc/speaker_synth.h"

namespace host {

inline constexpr uint32_t kSampleRate = 48000;
// 800 x 449 clocks of 25.175 MHz.
inline constexpr double kRefreshPeriodNs = 359200.0 * 1e9 / 25.175e6;

class HeadlessRecorder : public pc::Observer {
public:
    // Opens the outputs (throws OutputError when one cannot be written).
    HeadlessRecorder(pc::PcModel& model, const Options& options, std::ostream& out);

    void onRefresh(uint64_t timeNs, uint64_t index) override;
    void onSpeaker(uint64_t timeNs, uint8_t gate, uint16_t divisor) override;
    void onModeSet(uint64_t timeNs, uint8_t mode) override;
    void onKeyTaken(uint64_t timeNs, uint16_t key) override;
    void onStdout(uint64_t timeNs, uint8_t character) override;

    // The run is over at endNs: the screenshots still due show the final
    // display, the sound is rendered to the end and the files are put in
    // place. `ended` says the process ended with `code` (else it was stopped).
    void finish(uint64_t endNs, bool ended, uint8_t code);

private:
    void shoot(const ScreenshotSchedule::Due& due, bool live);
    void renderSound(uint64_t untilNs);

    pc::PcModel& model_;
    std::ostream& out_;
    ScreenshotSchedule shots_;
    std::optional<WavWriter> wav_;
    std::optional<pc::SpeakerSynth> synth_;
    std::vector<int16_t> samples_;
    std::optional<EventLog> events_;
    pc::Frame frame_;
};

}  // namespace host
