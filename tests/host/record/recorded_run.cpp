/*
 * Plays the showcase with a recording attached and gathers beside it what the display and the
 * sound output gave, for tests to compare with the recorded file. While the run plays, an observer
 * stores pictures and samples; once it has ended, the pictures of the tail are rendered from the
 * model's final state. Both go through the same step, which lets consecutive equal pictures share
 * one entry. The functions at the end turn a stored picture into RGB pixels, at its own size or
 * scaled.
 */
#include "host/record/recorded_run.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/run/session.h"
#include "host/picture/sharp_scaler.h"
#include "pc/timeline.h"
#include "support/showcase_recording.h"

namespace record_test {

namespace rec = host::record;

namespace {

// Every picture of the run and its sound, as the display and --wav give them.
class Capture : public host::SessionObserver {
   public:
    Capture(const pc::PcModel& model, RecordedRun& run) : model_(model), run_(run) {}
    bool wantsPicture(uint64_t) override { return true; }
    void onRefresh(uint64_t t, uint64_t) override { keep(t, model_.picture()); }
    void onSound(std::span<const int16_t> samples) override {
        run_.wav.insert(run_.wav.end(), samples.begin(), samples.end());
    }
    // A picture shown from t on.
    void keep(uint64_t t, const pc::Frame& frame) {
        host::indexFrame(frame, indexed_);
        // Only the latest picture is compared, so A, B, A is stored as three entries. The pointer
        // into pictures is not used after push_back, which may move them.
        const host::IndexedPicture* last = run_.pictures.empty() ? nullptr : &run_.pictures.back();
        // Equal pixels and width imply equal height. Palette entries from colours on are left out
        // of the comparison, as a difference there does not make a new picture.
        const bool same =
            last && last->pixels == indexed_.pixels && last->width == indexed_.width &&
            std::equal(indexed_.palette.begin(), indexed_.palette.begin() + indexed_.colours,
                       last->palette.begin());
        if (!same) run_.pictures.push_back(indexed_);
        run_.shown.push_back({t, run_.pictures.size() - 1});
    }

   private:
    const pc::PcModel& model_;
    RecordedRun& run_;
    host::IndexedPicture indexed_;
};

}  // namespace

// Needs shown to be in time order and not empty. With pictures at 0 and 14,000,000 ns, asking for
// 13,999,500 searches up to 14,000,500 and gives the second, while 13,998,000 still gives the
// first.
const host::IndexedPicture& RecordedRun::shownAt(uint64_t timeNs) const {
    // A picture complete within a microsecond after an instant counts as shown.
    auto it = std::upper_bound(shown.begin(), shown.end(), timeNs + 1000,
                               [](uint64_t t, const Shown& s) { return t < s.timeNs; });
    if (it != shown.begin()) --it;
    return pictures[it->picture];
}

RecordedRun recordShowcase(const rec::RecordSettings& settings, uint64_t keyNs) {
    RecordedRun run;
    ShowcaseRecording recording(settings, keyNs);
    host::Session& session = recording.session();
    Capture capture(session.model(), run);
    session.addObserver(capture, {false, true});
    // The display the run starts on, shown until the first refresh's picture.
    pc::Frame frame;
    session.model().vga().render(frame, 0);
    // Has to come before the run, so that shown begins at time 0 and stays sorted for shownAt.
    capture.keep(0, frame);
    recording.run();
    EXPECT_TRUE(session.ended());
    const uint64_t endNs = session.now();

    // The refreshes of the tail: the final screen, drawn whole at each (the
    // cursor blinks).
    const pc::PcModel& model = session.model();
    run.endNs = endNs + settings.tailNs;
    const uint64_t next = model.nextPictureNs();
    const uint64_t index = model.refreshIndex() + (next == model.scanLineStartNs(437) ? 0 : 1);
    for (uint64_t k = 0;; ++k) {
        // A refresh is 449 scan lines. Each time is counted from next, not from the time before
        // it, so rounding to nanoseconds does not add up: k = 2 lies 898 lines after next.
        const uint64_t t = pc::later({next, 0}, pc::scanLineLength(model.vga().mode()), k * 449).ns;
        // A picture due exactly at the end is left out.
        if (t >= run.endNs) break;
        model.vga().render(frame, index + k);
        capture.keep(t, frame);
    }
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
    // The scaler writes bytes, four to a pixel, so a row of out is width * 4 bytes long.
    scaler.draw(rgb.data(), reinterpret_cast<uint8_t*>(out.data()), width * 4, true);
    return out;
}

std::vector<uint32_t> nearestScaled(const host::IndexedPicture& picture, int width, int height) {
    // Each output column and row has one source index, and the column indices serve every row.
    const std::vector<int> columns = host::nearestTaps(picture.width, width);
    const std::vector<int> rows = host::nearestTaps(picture.height, height);
    std::vector<uint32_t> out;
    out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (const int r : rows) {
        const uint8_t* line =
            picture.pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(picture.width);
        for (const int c : columns) out.push_back(picture.palette[line[c]]);
    }
    return out;
}

}  // namespace record_test
