#include <algorithm>
#include <optional>

#include "host/record/async_recording.h"
#include "host/record/av/cover_picture.h"
#include "host/record/av/gif_track.h"
#include "host/record/av/media_file.h"
#include "host/record/av/sound_track.h"
#include "host/record/av/video_track.h"
#include "host/record/frame_timing.h"
#include "host/record/record_preflight.h"
#include "host/record/recording.h"
#include "host/record/worker.h"
#include "host/run/sharing_level.h"

namespace host::record {

namespace {

// The comment a video's metadata names the program with.
constexpr const char* kMadeBy = "Recorded with introplay";

bool samePicture(const pc::Frame& a, const pc::Frame& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// Video with sound: a frame at every instant of the frame rate. The sound is
// encoded on a thread of its own beside the pictures.
class VideoRecording : public Recording {
   public:
    explicit VideoRecording(const RecordSettings& s)
        : rate_(recordTimeBase(*s.format, s.fps)),
          file_(s.file, std::string(s.format->muxer).c_str()),
          video_(file_, *s.format, s.size, pictureArea(s.size, *s.format, s.stretch), rate_),
          sound_(file_, *s.format, gainFactor(s.gainDb)),
          timing_(rate_),
          posterNs_(s.posterNs) {
        if (posterNs_)
            cover_.emplace(file_, s.size, pictureArea(s.size, *s.format, s.stretch));
        if (s.format->titled) {
            if (!s.title.empty()) file_.tag("title", s.title);
            file_.tag("comment", kMadeBy);
        }
        file_.begin(std::string(s.format->muxerOptions));
    }

    void addPicture(uint64_t timeNs, const pc::Frame& picture) override {
        const bool first = !timing_.started();
        const auto frames = timing_.picture(timeNs);
        if (first) soundWork_.post([this, start = nearestSample(timeNs)] { sound_.start(start); });
        if (frames.count() > 0) video_.show(held_, frames.first, frames.count());
        // The cover is the picture shown at the poster's time.
        if (cover_ && !cover_->written() && timeNs > *posterNs_) cover_->write(held_);
        held_ = picture;
    }

    void addSound(uint64_t first, std::span<const int16_t> samples) override {
        soundWork_.post([this, first, copy = std::vector<int16_t>(samples.begin(), samples.end())] {
            sound_.add(first, copy);
        });
    }

    void finish(uint64_t endNs) override {
        if (!timing_.started()) cannotWrite(file_.name(), "no picture was recorded");
        const auto frames = timing_.finish(endNs);
        // A file of no frame is no video: a player shows nothing, or fails.
        if (frames.end == 0) cannotWrite(file_.name(), "no picture was recorded");
        if (frames.count() > 0) video_.show(held_, frames.first, frames.count());
        if (cover_) cover_->write(held_);  // a run over before the poster's time: its last
        video_.finish(frames.end);
        // The sound lasts as long as the frames.
        const uint64_t end = nearestSample(timing_.startNs() + unitsToNs(frames.end, rate_));
        soundWork_.post([this, end] { sound_.finish(end); });
        soundWork_.wait();
        file_.finish();
    }

    AtomicOutput& output() override { return file_.output(); }

   private:
    Rate rate_;
    MediaFile file_;
    VideoTrack video_;
    SoundTrack sound_;
    ConstantRateTiming timing_;
    std::optional<uint64_t> posterNs_;
    std::optional<CoverPicture> cover_;
    pc::Frame held_;
    Worker soundWork_;  // last: it goes first, while the tracks are still there
};

// GIF and APNG: a frame when the picture changed, held for a minimum time.
class AnimationRecording : public Recording {
   public:
    explicit AnimationRecording(const RecordSettings& s)
        : paletted_(s.format->pixels == "pal8"),
          unit_(recordTimeBase(*s.format, s.fps)),
          timing_(unit_,
                  std::max<uint64_t>(
                      static_cast<uint64_t>(s.format->minDelay),
                      s.fps ? unitsCeil(1'000'000'000 / static_cast<uint64_t>(*s.fps), unit_) : 0)),
          file_(s.file, std::string(s.format->muxer).c_str()) {
        const PictureArea area = pictureArea(s.size, *s.format, s.stretch);
        if (paletted_)
            gifTrack_.emplace(file_, *s.format, s.size, area);
        else
            apngTrack_.emplace(file_, *s.format, s.size, area, unit_);
        file_.begin(std::string(s.format->muxerOptions));
    }

    void addPicture(uint64_t timeNs, const pc::Frame& picture) override {
        showHeld(timeNs);
        held_ = picture;
        timing_.hold(timeNs);
    }

    void addSound(uint64_t, std::span<const int16_t>) override {}

    void finish(uint64_t endNs) override {
        const uint64_t length = timing_.lengthAt(endNs);
        if (length == 0) cannotWrite(file_.name(), "no picture was recorded");
        showHeld(endNs);
        if (paletted_)
            gifTrack_->finish(length);
        else
            apngTrack_->finish(length);
        file_.finish();
    }

    AtomicOutput& output() override { return file_.output(); }

   private:
    void showHeld(uint64_t beforeNs) {
        const auto at = timing_.heldShownBefore(beforeNs);
        if (!at) return;
        bool shown = false;
        if (paletted_) {
            indexFrame(held_, indexed_);
            shown = gifTrack_->show(indexed_, *at);
        } else if (!samePicture(held_, lastShown_)) {  // none shown yet: lastShown_ is empty
            apngTrack_->show(held_, *at, 1);
            std::swap(lastShown_, held_);
            shown = true;
        }
        if (shown) timing_.shown(*at);
    }

    bool paletted_;  // frames of their own palette (GIF)
    Rate unit_;
    HeldTiming timing_;
    MediaFile file_;
    std::optional<GifTrack> gifTrack_;
    std::optional<VideoTrack> apngTrack_;
    pc::Frame held_, lastShown_;
    IndexedPicture indexed_;
};

}  // namespace

uint64_t nearestSample(uint64_t timeNs) { return unitsNearest(timeNs, Rate{kSoundRate, 1}); }

std::unique_ptr<Recording> openRecording(const RecordSettings& settings) {
    if (!openAvLibrary()) throw OutputError(kAvMissing);
    // The libraries' own chatter (encoder statistics, warnings) stays off
    // standard error: a failure reaches the user as one line of ours.
    av().av_log_set_level(AV_LOG_QUIET);
    // Encoded on a thread of its own, while the run goes on.
    switch (settings.format->kind) {
        case RecordKind::Video:
            return std::make_unique<AsyncRecording>(std::make_unique<VideoRecording>(settings));
        case RecordKind::Animation:
            return std::make_unique<AsyncRecording>(std::make_unique<AnimationRecording>(settings));
    }
    throw OutputError(settings.file.string() + ": no recorder for its format");
}

std::optional<std::string> whyRecordingUnavailable() {
    if (!openAvLibrary()) return kAvMissing;
    return std::nullopt;
}

}  // namespace host::record
