#include "host/outputs/run_outputs.h"

#include "host/files/png_writer.h"
#include "host/picture/scaled_picture.h"
#include "host/run/ended_display.h"
#include "host/run/text_screen.h"
#include "image/cp437.h"

namespace host {

RunOutputs::RunOutputs(const pc::PcModel& model, const Options& options, std::ostream& out)
    : model_(model),
      out_(out),
      shots_(options.screenshots),
      shotSize_(options.screenshotSize),
      textScreen_(options.textScreen) {
    if (options.wav) wav_.emplace(*options.wav, kSampleRate);
    if (options.events) events_.emplace(*options.events);
    if (options.record.file)
        recording_ = startRunRecording(model, options.record);
}

// A screenshot at T shows the picture complete by T: that of a refresh that
// began less than two refreshes before T (two of mode 13h's, the longer).
bool RunOutputs::wantsPicture(uint64_t index) {
    if (recording_ && recording_->wantsPicture(index)) return true;
    return shots_.anyBefore(model_.now() + pc::refreshStartNs(0x13, 2));
}

void RunOutputs::onRefresh(uint64_t timeNs, uint64_t index) {
    if (recording_) recording_->onRefresh(timeNs, index);
}

// No picture completes between fromNs and toNs: the one standing now is the
// one shown at every time in between.
void RunOutputs::onAdvance(uint64_t /*fromNs*/, uint64_t toNs) {
    for (const auto& request : shots_.takeBefore(toNs)) shoot(request, model_.picture());
}

void RunOutputs::shoot(const ScreenshotRequest& request, const pc::Frame& picture) {
    shotFiles_.push_back(shotSize_ ? stagePng(request.file, scaledPicture(picture, *shotSize_))
                                   : stagePng(request.file, picture));
}

void RunOutputs::onSound(std::span<const int16_t> samples) {
    if (wav_) wav_->add(samples);
    if (recording_) recording_->onSound(samples);
}

void RunOutputs::onSpeaker(uint64_t timeNs, uint8_t gate, uint16_t divisor) {
    if (events_) events_->speaker(timeNs, gate, divisor);
}

void RunOutputs::onModeSet(uint64_t timeNs, uint8_t mode) {
    if (events_) events_->mode(timeNs, mode);
}

void RunOutputs::onKeyTaken(uint64_t timeNs, uint16_t /*key*/) {
    if (events_) events_->key(timeNs);
}

void RunOutputs::onStdout(uint64_t /*timeNs*/, uint8_t character) {
    // Control characters (the player's carriage return) pass as they are;
    // the rest is shown as the code page shows it.
    if (character < 0x20 || character == 0x7F)
        out_.put(static_cast<char>(character));
    else
        out_ << intro::cp437ToUtf8(character);
}

void RunOutputs::finish(uint64_t endNs, bool ended, uint8_t code) {
    out_.flush();
    std::optional<AtomicOutput> textScreen;
    if (textScreen_) {
        if (model_.vga().mode() != 0x03)
            throw OutputError(textScreen_->string() +
                              ": not written, the display was not in text mode when the run "
                              "stopped; no output was written");
        textScreen.emplace(*textScreen_);
        textScreen->write(textScreenUtf8(model_.vga()));
    }
    // Screenshots after the run show the display as it was left. When the
    // intro ended, the VGA scans it out on, and each shows the refresh under
    // way at its moment (the cursor blinks); a run stopped before its end
    // (the window closed) shows it drawn whole as it stood.
    const EndedDisplay display(model_);
    std::optional<uint64_t> drawn;  // the refresh frame_ shows
    for (const auto& request : shots_.takeRest()) {
        if (request.timeNs <= endNs) {
            shoot(request, model_.picture());
            continue;
        }
        const uint64_t refresh =
            ended ? display.refreshShownAt(request.timeNs) : model_.refreshIndex();
        if (drawn != refresh) display.render(refresh, frame_);
        drawn = refresh;
        shoot(request, frame_);
    }
    std::vector<AtomicOutput*> outputs;
    for (const auto& shot : shotFiles_) outputs.push_back(shot.get());
    if (recording_) {
        recording_->finish(endNs, ended);
        outputs.push_back(&recording_->output());
    }
    if (wav_) {
        wav_->finish();
        outputs.push_back(&wav_->output());
    }
    if (events_) {
        if (ended)
            events_->end(endNs, code);
        else
            events_->stop(endNs);
        events_->finish();
        outputs.push_back(&events_->output());
    }
    if (textScreen) outputs.push_back(&*textScreen);
    commitTogether(outputs);
}

}  // namespace host
