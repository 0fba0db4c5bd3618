#include "host/record/session_recording.h"

#include <vector>

#include "host/record/picture_area.h"
#include "host/record/recording.h"
#include "host/run/ended_display.h"
#include "pc/speaker_synth.h"

namespace host::record {

SessionRecording::SessionRecording(const pc::PcModel& model, const RecordSettings& settings,
                                   uint64_t samplesBefore)
    : model_(model),
      settings_(settings),
      recording_(openRecording(settings)),
      startNs_(model.now()),
      nextSample_(samplesBefore),
      recordedNs_(model.now()) {
    // What the display shows now: the latest complete picture, or, before
    // the first refresh has begun, the display the player starts on.
    if (model.picture().width > 0) {
        recording_->addPicture(startNs_, model.picture());
    } else {
        model.vga().render(frame_, model.refreshIndex());
        recording_->addPicture(startNs_, frame_);
    }
}

SessionRecording::~SessionRecording() = default;

void SessionRecording::onRefresh(uint64_t timeNs, uint64_t /*index*/) {
    recording_->addPicture(timeNs, model_.picture());
    recordedNs_ = timeNs;
}

void SessionRecording::onSound(std::span<const int16_t> samples) {
    recording_->addSound(nextSample_, samples);
    nextSample_ += samples.size();
}

// The intro has ended at endNs with its last screen drawn into video memory:
// the refreshes that follow show it, and the speaker sounds on as it was left
// (silent, unless the intro left it on).
void SessionRecording::tail(uint64_t endNs) {
    const uint64_t stopNs = endNs + settings_.tailNs;
    const EndedDisplay display(model_);

    pc::SpeakerSynth synth(kSampleRate);
    const uint64_t firstSample = pc::SpeakerSynth::samplesBefore(endNs, kSampleRate);
    const uint64_t originNs = firstSample * 1'000'000'000 / kSampleRate;
    synth.change(0, model_.port61() & 3, model_.speakerDivisor());
    std::vector<int16_t> samples;
    const auto soundUntil = [&](uint64_t timeNs) {
        if (timeNs <= originNs) return;
        const uint64_t first = firstSample + synth.samplesRendered();
        samples.clear();
        synth.renderUntil(timeNs - originNs, samples);
        recording_->addSound(first, samples);
    };

    for (uint64_t k = 0;; ++k) {
        const uint64_t t = display.pictureNs(k);
        if (t >= stopNs) break;
        soundUntil(t);
        display.render(display.refresh(k), frame_);
        recording_->addPicture(t, frame_);
        recordedNs_ = t;
    }
    soundUntil(stopNs);
    recordedNs_ = stopNs;
}

void SessionRecording::finish(uint64_t endNs, bool ended) {
    recordedNs_ = endNs;
    if (ended && settings_.tailNs > 0) tail(endNs);
    recording_->finish(recordedNs_);
}

AtomicOutput& SessionRecording::output() { return recording_->output(); }

std::string SessionRecording::pictureFit() const {
    return pictureFitText(settings_.size, *settings_.format, settings_.stretch);
}

std::unique_ptr<RunRecording> recordRun(const pc::PcModel& model, const RecordOptions& options) {
    return std::make_unique<SessionRecording>(model, recordSettingsFor(options));
}

}  // namespace host::record
