#include "host/record/recorded_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/run_intro.h"
#include "host/image_files.h"
#include "host/record/run_recording.h"
#include "host/sharp_scaler.h"
#include "host/text_screen.h"
#include "machine/player.h"
#include "pc/speaker_synth.h"

namespace record_test {

namespace rec = host::record;

namespace {

class Capture : public pc::Observer {
   public:
    Capture(pc::PcModel& model, rec::RunRecording& recording, RecordedRun& run)
        : model_(model), recording_(recording), run_(run) {
        synth_.change(0, model.port61() & 3, model.speakerDivisor());
    }
    void onRefresh(uint64_t t, uint64_t index) override {
        recording_.onRefresh(t, index);
        model_.renderFrame(frame_);
        keep(t);
    }
    void onSpeaker(uint64_t t, uint8_t gate, uint16_t divisor) override {
        recording_.onSpeaker(t, gate, divisor);
        synth_.change(t, gate, divisor);
    }
    // A picture shown from t on.
    void keep(uint64_t t) {
        host::indexFrame(frame_, indexed_);
        const bool same =
            !run_.pictures.empty() && run_.pictures.back().pixels == indexed_.pixels &&
            run_.pictures.back().width == indexed_.width &&
            std::equal(indexed_.palette.begin(), indexed_.palette.begin() + indexed_.colours,
                       run_.pictures.back().palette.begin());
        if (!same) run_.pictures.push_back(indexed_);
        run_.shown.push_back({t, run_.pictures.size() - 1});
    }
    void finish(uint64_t endNs) { synth_.renderUntil(endNs, run_.wav); }
    pc::Frame frame_;

   private:
    pc::PcModel& model_;
    rec::RunRecording& recording_;
    RecordedRun& run_;
    pc::SpeakerSynth synth_{48000};
    host::IndexedPicture indexed_;
};

}  // namespace

const host::IndexedPicture& RecordedRun::shownAt(uint64_t timeNs) const {
    auto it = std::upper_bound(shown.begin(), shown.end(), timeNs + 1000,
                               [](uint64_t t, const Shown& s) { return t < s.timeNs; });
    if (it != shown.begin()) --it;
    return pictures[it->picture];
}

RecordedRun recordShowcase(const rec::RecordSettings& settings, uint64_t keyNs, uint64_t tailNs) {
    RecordedRun run;
    const intro::IntroImage image = host::loadImageFile(INTRO_BINARY_DIR "/examples/showcase.img");
    const host::DosScreen screen = host::defaultDosScreen();
    pc::PcModel model;
    rec::RunRecording recording(model, rec::openRecording(settings), tailNs);
    Capture capture(model, recording, run);
    model.setObserver(&capture);
    model.loadTextScreen(screen.characters, screen.cursorRow, screen.cursorColumn);
    model.scheduleKey(keyNs);
    intro::IntroImage played = image;
    intro::Player player{played, model};
    bool ended = false;
    try {
        intro::runIntro(player);
    } catch (const pc::ProcessEnded&) {
        ended = true;
    }
    model.setObserver(nullptr);
    EXPECT_TRUE(ended);
    const uint64_t endNs = model.now();
    run.endNs = endNs + tailNs;
    for (uint64_t k = model.refreshIndex() + 1;
         pc::pictureCompleteNs(model.vga().mode(), k) < run.endNs; ++k) {
        if (pc::pictureCompleteNs(model.vga().mode(), k) <= endNs) continue;
        model.vga().render(capture.frame_, k);
        capture.keep(pc::pictureCompleteNs(model.vga().mode(), k));
    }
    capture.finish(run.endNs);
    recording.finish(endNs, ended);
    run.startNs = run.shown.front().timeNs;
    return run;
}

std::vector<uint32_t> rgbOf(const host::IndexedPicture& picture) {
    std::vector<uint32_t> out(picture.pixels.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = picture.palette[picture.pixels[i]];
    return out;
}

std::vector<uint32_t> sharpScaled(const host::IndexedPicture& picture, int width, int height) {
    host::SharpScaler scaler;
    scaler.prepare({picture.width, picture.height}, {width, height});
    std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
    const std::vector<uint32_t> rgb = rgbOf(picture);
    scaler.draw(rgb.data(), reinterpret_cast<uint8_t*>(out.data()), width * 4, true);
    return out;
}

std::vector<uint32_t> nearestScaled(const host::IndexedPicture& picture, int width, int height) {
    const std::vector<int> columns = host::nearestTaps(picture.width, width);
    const std::vector<int> rows = host::nearestTaps(picture.height, height);
    host::IndexedPicture scaled;
    host::scaleIndexed(picture, {width, height}, columns, rows, scaled);
    return rgbOf(scaled);
}

}  // namespace record_test
