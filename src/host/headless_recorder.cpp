#include "host/headless_recorder.h"

#include "host/png_writer.h"
#include "image/cp437.h"

namespace host {

HeadlessRecorder::HeadlessRecorder(const pc::PcModel& model, const Options& options,
                                   std::ostream& out)
    : model_(model), out_(out), shots_(options.screenshots, pc::scanoutStartNs) {
    if (options.wav) wav_.emplace(*options.wav, kSampleRate);
    if (options.events) events_.emplace(*options.events);
}

void HeadlessRecorder::onRefresh(uint64_t /*timeNs*/, uint64_t index) {
    for (const auto& due : shots_.takeDue(index)) shoot(due, due.refreshIndex == index);
}

void HeadlessRecorder::shoot(const ScreenshotSchedule::Due& due, bool live) {
    if (live) {
        model_.renderFrame(frame_);
    } else {
        // Its refresh went by unannounced or never came: what the display
        // shows now, with the blink phase of that refresh.
        model_.vga().render(frame_, due.refreshIndex);
    }
    writePng(due.request.file, frame_);
}

void HeadlessRecorder::onSound(std::span<const int16_t> samples) {
    if (wav_) wav_->add(samples);
}

void HeadlessRecorder::onSpeaker(uint64_t timeNs, uint8_t gate, uint16_t divisor) {
    if (events_) events_->speaker(timeNs, gate, divisor);
}

void HeadlessRecorder::onModeSet(uint64_t timeNs, uint8_t mode) {
    if (events_) events_->mode(timeNs, mode);
}

void HeadlessRecorder::onKeyTaken(uint64_t timeNs, uint16_t /*key*/) {
    if (events_) events_->key(timeNs);
}

void HeadlessRecorder::onStdout(uint64_t /*timeNs*/, uint8_t character) {
    // Control characters (the player's carriage return) pass as they are;
    // the rest is shown as the code page shows it.
    if (character < 0x20 || character == 0x7F)
        out_.put(static_cast<char>(character));
    else
        out_ << intro::cp437ToUtf8(character);
}

void HeadlessRecorder::finish(uint64_t endNs, bool ended, uint8_t code) {
    for (const auto& due : shots_.takeRest()) shoot(due, false);
    if (wav_) wav_->finish();
    if (events_) {
        if (ended) events_->end(endNs, code);
        events_->finish();
    }
    out_.flush();
}

}  // namespace host
