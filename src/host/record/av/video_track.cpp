#include "host/record/av/video_track.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace host::record {

namespace {

// Frames that may wait for the encoder's thread, each with a picture buffer.
constexpr size_t kFramesWaiting = 4;

CodecContextPtr openVideoEncoder(const std::string& name, const RecordFormat& format, Size size,
                                 Rate timeBase) {
    const std::string encoder(format.videoCodec);
    const AVPixelFormat pixels = av().av_get_pix_fmt(std::string(format.pixels).c_str());
    return openEncoder(
        encoder.c_str(), name,
        [&](AVCodecContext& c) {
            c.width = size.width;
            c.height = size.height;
            c.pix_fmt = pixels;
            av().av_reduce(&c.time_base.num, &c.time_base.den, timeBase.den, timeBase.num,
                           INT32_MAX);
            if (format.kind == RecordKind::Video) c.framerate = {c.time_base.den, c.time_base.num};
            c.sample_aspect_ratio = {1, 1};
            c.thread_count = 0;  // as many as the machine has, unless the options say
            if (pixels == AV_PIX_FMT_YUV420P) {
                c.color_range = AVCOL_RANGE_MPEG;
                c.colorspace = AVCOL_SPC_BT709;
                c.color_primaries = AVCOL_PRI_BT709;
                c.color_trc = AVCOL_TRC_BT709;
            }
        },
        std::string(format.videoOptions));
}

}  // namespace

VideoTrack::VideoTrack(MediaFile& file, const RecordFormat& format, Size size, PictureArea area,
                       Rate timeBase)
    : file_(file),
      size_(size),
      area_(area),
      timeBase_(timeBase),
      stream_(file, openVideoEncoder(file.name(), format, size, timeBase)),
      frame_(allocVideoFrame(stream_.encoder().pix_fmt, size.width, size.height, file.name())),
      encoding_(kFramesWaiting) {
    if (frame_->format == AV_PIX_FMT_RGB24)
        rgb_.assign(static_cast<size_t>(area.size.width) * static_cast<size_t>(area.size.height), 0);
    fillBlack();
}

// The whole frame black, once: the picture is drawn over its area, and
// the bars around it stay as they are (a frame the encoder still holds is
// copied whole before the next is drawn).
void VideoTrack::fillBlack() {
    AVFrame& f = *frame_;
    const auto fill = [&](int plane, int height, uint8_t value) {
        std::memset(f.data[plane], value,
                    static_cast<size_t>(f.linesize[plane]) * static_cast<size_t>(height));
    };
    if (f.format == AV_PIX_FMT_YUV420P) {
        fill(0, size_.height, 16);  // video range
        fill(1, (size_.height + 1) / 2, 128);
        fill(2, (size_.height + 1) / 2, 128);
    } else {
        fill(0, size_.height, 0);
    }
}

VideoTrack::~VideoTrack() = default;

void VideoTrack::draw(const pc::Frame& picture) {
    // The encoder may still hold the last frame sent; then this copies it.
    check(av().av_frame_make_writable(frame_.get()), file_.name(), "a picture buffer");
    const Size source{picture.width, picture.height};
    const bool fresh = source != source_;
    source_ = source;
    AVFrame& f = *frame_;
    switch (f.format) {
        case AV_PIX_FMT_YUV420P: {
            if (fresh) yuvScaler_.prepare(source, area_.size);
            // The area's corners are even: its chroma starts at half of them.
            const auto at = [&](int plane, int x, int y) {
                return f.data[plane] + static_cast<ptrdiff_t>(y) * f.linesize[plane] + x;
            };
            yuvScaler_.draw(picture,
                            {at(0, area_.x, area_.y), f.linesize[0], at(1, area_.x / 2, area_.y / 2),
                             f.linesize[1], at(2, area_.x / 2, area_.y / 2), f.linesize[2]},
                            false);
            return;
        }
        case AV_PIX_FMT_BGR0:  // 0xRRGGBB in memory order
            if (fresh) scaler_.prepare(source, area_.size);
            scaler_.draw(picture.pixels.data(),
                         f.data[0] + static_cast<ptrdiff_t>(area_.y) * f.linesize[0] + area_.x * 4,
                         f.linesize[0], false);
            return;
        case AV_PIX_FMT_RGB24: {
            if (fresh) scaler_.prepare(source, area_.size);
            const int width = area_.size.width;
            const SharpScaler::Rows rows = scaler_.draw(
                picture.pixels.data(), reinterpret_cast<uint8_t*>(rgb_.data()), width * 4, false);
            for (int y = rows.first; y < rows.end; ++y) {
                const uint32_t* in =
                    rgb_.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
                uint8_t* out = f.data[0] + static_cast<ptrdiff_t>(area_.y + y) * f.linesize[0] +
                               area_.x * 3;
                for (int x = 0; x < width; ++x, out += 3) {
                    out[0] = static_cast<uint8_t>(in[x] >> 16);
                    out[1] = static_cast<uint8_t>(in[x] >> 8);
                    out[2] = static_cast<uint8_t>(in[x]);
                }
            }
            return;
        }
        default:
            cannotWrite(file_.name(),
                        std::string("the recorder draws no ") +
                            av().av_get_pix_fmt_name(static_cast<AVPixelFormat>(f.format)) +
                            " pictures");
    }
}

void VideoTrack::show(const pc::Frame& picture, uint64_t first, uint64_t count) {
    if (count == 0) return;
    draw(picture);
    for (uint64_t i = 0; i < count; ++i) {
        // The encoder gets the frame's buffer as it stands; the next picture
        // is drawn into a copy of it while the encoder may still read it.
        std::shared_ptr<AVFrame> frame(av().av_frame_clone(frame_.get()), FrameFree{});
        if (!frame) cannotWrite(file_.name(), "out of memory");
        frame->pts = static_cast<int64_t>(first + i);
        encoding_.post([this, frame] { stream_.send(*frame); });
    }
    lastInstant_ = first + count - 1;
    any_ = true;
}

void VideoTrack::finish(uint64_t endInstant) {
    encoding_.post([this] { stream_.flush(); });
    encoding_.wait();
    if (any_ && endInstant > lastInstant_) {
        // The last frame lasts to the end (APNG writes it as its delay).
        AVFormatContext& format = file_.context();
        if (std::strcmp(format.oformat->name, "apng") == 0) {
            AVRational delay{};
            av().av_reduce(&delay.num, &delay.den,
                           static_cast<int64_t>(endInstant - lastInstant_) * timeBase_.den,
                           timeBase_.num, 65535);
            av().av_opt_set_q(format.priv_data, "final_delay", delay, 0);
        }
    }
}

}  // namespace host::record
