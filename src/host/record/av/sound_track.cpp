/*
 * Turns blocks of mono 16-bit samples, each stamped with its emulated sample number, into one
 * unbroken run of encoder frames. The start call fixes the first sample kept; each added block is
 * then lined up against next_, appended to buffer_ and encoded as soon as a full frame is there.
 * Finishing pads or trims to the end sample, encodes the remainder and flushes. Nothing here
 * locks, so calls must not overlap: VideoRecording posts them all to one Worker.
 */
#include "host/record/av/sound_track.h"

#include <algorithm>
#include <cmath>

namespace host::record {

namespace {

CodecContextPtr openSoundEncoder(const std::string& name, const RecordFormat& format) {
    const std::string encoder(format.soundCodec);
    const AVSampleFormat samples = av().av_get_sample_fmt(std::string(format.samples).c_str());
    return openEncoder(
        encoder.c_str(), name,
        [&](AVCodecContext& c) {
            c.sample_fmt = samples;
            c.sample_rate = kSoundRate;
            av().av_channel_layout_default(&c.ch_layout, 1);
            c.time_base = {1, kSoundRate};
        },
        std::string(format.soundOptions));
}

}  // namespace

SoundTrack::SoundTrack(MediaFile& file, const RecordFormat& format, double gain)
    : file_(file), stream_(file, openSoundEncoder(file.name(), format)), gain_(gain) {
    const AVCodecContext& c = stream_.encoder();
    const bool anySize = c.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    // A codec with no fixed frame size still needs a bound for the reusable frame, so 4096 samples
    // are taken at a time.
    frameSize_ = c.frame_size > 0 && !anySize ? c.frame_size : 4096;
    frame_ = allocAudioFrame(c.sample_fmt, frameSize_, kSoundRate, file.name());
}

void SoundTrack::start(uint64_t first) {
    started_ = true;
    next_ = first;
    // started_ and next_ are already set, so add() trims these blocks against the start instead of
    // queueing them again.
    std::vector<Early> early = std::move(early_);
    early_.clear();
    for (const Early& e : early) add(e.first, e.samples);
}

void SoundTrack::add(uint64_t first, std::span<const int16_t> samples) {
    if (!started_) {
        early_.push_back({first, {samples.begin(), samples.end()}});
        return;
    }
    // With next_ at 1000, a block of 100 from 900 is dropped whole; one of 150 keeps its last 50.
    if (first + samples.size() <= next_) return;
    if (first < next_) {
        samples = samples.subspan(static_cast<size_t>(next_ - first));
        first = next_;
    }
    // first is at least next_ by now, so the unsigned difference cannot wrap; it is 0 when the
    // blocks meet.
    buffer_.insert(buffer_.end(), static_cast<size_t>(first - next_), int16_t{0});
    buffer_.insert(buffer_.end(), samples.begin(), samples.end());
    next_ = first + samples.size();
    encodeWhole();
}

void SoundTrack::encodeWhole() {
    const auto size = static_cast<size_t>(frameSize_);
    size_t done = 0;
    while (buffer_.size() - done >= size) {
        encode(done);
        done += size;
    }
    // Erased once after the loop: 2500 samples at a frame size of 1024 give two frames and leave
    // 452.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(done));
}

// One frame from buffer_[at] on (frameSize_ samples, or fewer for the last).
void SoundTrack::encode(size_t at) {
    const int count =
        static_cast<int>(std::min(buffer_.size() - at, static_cast<size_t>(frameSize_)));
    // The encoder may still hold a reference to the last frame's buffer.
    check(av().av_frame_make_writable(frame_.get()), file_.name(), "a sound buffer");
    frame_->nb_samples = count;
    const int16_t* source = buffer_.data() + at;
    if (frame_->format == AV_SAMPLE_FMT_FLTP || frame_->format == AV_SAMPLE_FMT_FLT) {
        // Mono: one plane either way. A gain that raises the peaks past full
        // scale clips them here, where the decoder would wrap or clip anyway.
        auto* out = reinterpret_cast<float*>(frame_->data[0]);
        const auto scale = static_cast<float>(gain_ / 32768.0);
        for (int i = 0; i < count; ++i)
            out[i] = std::clamp(static_cast<float>(source[i]) * scale, -1.0f, 1.0f);
    } else if (gain_ == 1.0) {
        std::copy(source, source + count, reinterpret_cast<int16_t*>(frame_->data[0]));
    } else {
        auto* out = reinterpret_cast<int16_t*>(frame_->data[0]);
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<int16_t>(
                std::clamp(std::lround(source[i] * gain_), -32768L, 32767L));
    }
    // Timestamps count encoded samples from 0, whatever emulated sample the recording started at.
    frame_->pts = static_cast<int64_t>(pts_);
    pts_ += static_cast<uint64_t>(count);
    stream_.send(*frame_);
}

void SoundTrack::finish(uint64_t end) {
    if (!started_) start(end);
    if (end > next_) {
        buffer_.insert(buffer_.end(), static_cast<size_t>(end - next_), int16_t{0});
        next_ = end;
    } else if (end < next_) {
        // Only samples still in the buffer can be cut; those already encoded stay.
        const uint64_t cut = std::min<uint64_t>(next_ - end, buffer_.size());
        buffer_.resize(buffer_.size() - static_cast<size_t>(cut));
        next_ = end;
    }
    encodeWhole();
    if (!buffer_.empty()) {
        // The last, shorter frame; codecs that take only whole frames get it
        // padded with silence.
        const AVCodecContext& c = stream_.encoder();
        if (!(c.codec->capabilities &
              (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)))
            buffer_.resize(static_cast<size_t>(frameSize_), 0);
        // encodeWhole() left less than one frame, so a single call takes it all.
        encode(0);
        buffer_.clear();
    }
    stream_.flush();
}

}  // namespace host::record
