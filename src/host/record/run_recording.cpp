/*
 * Feeds a Recording from the model's events: each refresh first brings the sound up to its time,
 * then adds the picture. Speaker changes go to the synth, which counts time from originNs_ rather
 * than from the run's start. finish adds the tail, if there is one, and closes the recording.
 */
#include "host/record/run_recording.h"

#include "host/record/frame_timing.h"

namespace host::record {

RunRecording::RunRecording(const pc::PcModel& model, std::unique_ptr<Recording> recording,
                           uint64_t tailNs)
    : model_(model),
      recording_(std::move(recording)),
      tailNs_(tailNs),
      synth_(48000),
      firstSample_(nearestSample(model.now())),
      originNs_(unitsToNs(firstSample_, Rate{48000, 1})) {
    // The speaker as it stands; the model announces changes only.
    synth_.change(0, model.port61() & 3, model.speakerDivisor());
    lastNs_ = model.now();
}

void RunRecording::soundUntil(uint64_t timeNs) {
    // Besides having nothing to render, an earlier time would wrap round in the unsigned
    // subtraction below.
    if (timeNs <= originNs_) return;
    const uint64_t already = synth_.samplesRendered();
    synth_.renderUntil(timeNs - originNs_, samples_);
    recording_->addSound(firstSample_ + already, samples_);
    samples_.clear();
}

void RunRecording::onRefresh(uint64_t timeNs, uint64_t /*index*/) {
    soundUntil(timeNs);
    model_.renderFrame(frame_);
    recording_->addPicture(timeNs, frame_);
    lastNs_ = timeNs;
}

void RunRecording::onSpeaker(uint64_t timeNs, uint8_t gate, uint16_t divisor) {
    // The origin is rounded to the nearest sample and can lie just after the start: starting at
    // 15,000 ns gives sample 1, at about 20,833 ns, so a change at 16,000 ns counts as time 0.
    synth_.change(timeNs > originNs_ ? timeNs - originNs_ : 0, gate, divisor);
}

void RunRecording::finish(uint64_t endNs, bool ended) {
    uint64_t stopNs = endNs;
    if (ended && tailNs_ > 0) {
        stopNs = endNs + tailNs_;
        // The refreshes of the tail, each showing the final screen.
        for (uint64_t k = model_.refreshIndex() + 1;
             pc::pictureCompleteNs(model_.vga().mode(), k) < stopNs; ++k) {
            const uint64_t t = pc::pictureCompleteNs(model_.vga().mode(), k);
            // A picture due by endNs belongs to the run itself; the tail adds only later ones.
            if (t <= endNs) continue;
            soundUntil(t);
            model_.vga().render(frame_, k);
            recording_->addPicture(t, frame_);
            lastNs_ = t;
        }
    }
    soundUntil(stopNs);
    recording_->finish(stopNs);
    lastNs_ = stopNs;
}

}  // namespace host::record
