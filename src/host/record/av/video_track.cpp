#include "host/record/av/video_track.h"

#include <algorithm>
#include <cstring>
#include <map>

extern "C" {
#include <libavutil/opt.h>
}

namespace host::record {

namespace {

struct VideoCodec {
    const char* encoder;
    AVPixelFormat pixels;
    const char* options;
};

// x264 at veryfast holds the 4 x real-time budget at 1440 x 1080 on a dozen
// cores, and its constant quality keeps the picture above 40 dB PSNR; the
// lossless FFV1 and the PNG frames trade size for speed at low effort.
VideoCodec videoCodecFor(RecordFormat format) {
    switch (format) {
        case RecordFormat::Mp4:
            return {"libx264", AV_PIX_FMT_YUV420P, "preset=veryfast:crf=20:profile=high"};
        case RecordFormat::WebM:
            return {"libvpx-vp9", AV_PIX_FMT_YUV420P,
                    "deadline=realtime:cpu-used=8:row-mt=1:crf=30:tile-columns=2"};
        case RecordFormat::Mkv:
            return {"ffv1", AV_PIX_FMT_BGR0, "level=3:slices=24:slicecrc=1:coder=range_def"};
        case RecordFormat::Apng:
            return {"apng", AV_PIX_FMT_RGB24, "pred=mixed"};
        case RecordFormat::Gif:
            break;
    }
    return {nullptr, AV_PIX_FMT_NONE, ""};
}

constexpr int kStripeRows = 16;  // converted together; even, for 4:2:0

CodecContextPtr openVideoEncoder(const std::string& name, RecordFormat format, Size size,
                                 Rate timeBase) {
    const VideoCodec codec = videoCodecFor(format);
    return openEncoder(
        codec.encoder, name,
        [&](AVCodecContext& c) {
            c.width = size.width;
            c.height = size.height;
            c.pix_fmt = codec.pixels;
            av_reduce(&c.time_base.num, &c.time_base.den, timeBase.den, timeBase.num, INT32_MAX);
            if (format != RecordFormat::Apng) c.framerate = {c.time_base.den, c.time_base.num};
            c.sample_aspect_ratio = {1, 1};
            c.thread_count = 0;  // as many as the machine has
            if (codec.pixels == AV_PIX_FMT_YUV420P) {
                c.color_range = AVCOL_RANGE_MPEG;
                c.colorspace = AVCOL_SPC_BT709;
                c.color_primaries = AVCOL_PRI_BT709;
                c.color_trc = AVCOL_TRC_BT709;
                // A key frame every 2 s or so, for seeking in a player.
                c.gop_size = 140;
            }
            if (format == RecordFormat::WebM) c.bit_rate = 0;  // constant quality
            if (format == RecordFormat::Mkv) c.gop_size = 1;
            if (format == RecordFormat::Apng) c.compression_level = 3;
        },
        codec.options);
}

}  // namespace

// Scaled RGB rows to the codec's pixels, a stripe of rows at a time.
struct VideoTrack::Converter {
    AVPixelFormat target;
    int width;
    std::map<int, SwsPtr> byHeight;  // the stripe height, the last one shorter

    SwsContext* forHeight(int height, const std::string& name) {
        auto& sws = byHeight[height];
        if (!sws) {
            sws.reset(sws_getContext(width, height, AV_PIX_FMT_BGR0, width, height, target,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr));
            if (!sws)
                throw OutputError(name +
                                  ": cannot be written (no conversion to the codec's pixels)");
            if (target == AV_PIX_FMT_YUV420P) {
                // BT.709 in the video range, as the stream is tagged.
                const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
                sws_setColorspaceDetails(sws.get(), coefficients, 1, coefficients, 0, 0, 1 << 16,
                                         1 << 16);
            }
        }
        return sws.get();
    }
};

VideoTrack::VideoTrack(MediaFile& file, RecordFormat format, Size size, Rate timeBase)
    : file_(file),
      size_(size),
      timeBase_(timeBase),
      stream_(file, openVideoEncoder(file.name(), format, size, timeBase)),
      rgb_(static_cast<size_t>(size.width) * static_cast<size_t>(size.height)),
      frame_(allocVideoFrame(stream_.encoder().pix_fmt, size.width, size.height, file.name())),
      converter_(new Converter{stream_.encoder().pix_fmt, size.width, {}}) {}

VideoTrack::~VideoTrack() = default;

void VideoTrack::draw(const pc::Frame& picture) {
    const Size source{picture.width, picture.height};
    if (source != source_) {
        scaler_.prepare(source, size_);
        source_ = source;
    }
    const SharpScaler::Rows rows = scaler_.draw(
        picture.pixels.data(), reinterpret_cast<uint8_t*>(rgb_.data()), size_.width * 4, false);
    if (rows.end > rows.first) convertRows(rows.first, rows.end);
}

void VideoTrack::convertRows(int first, int end) {
    // The encoder may still hold the last frame sent; then this copies it.
    check(av_frame_make_writable(frame_.get()), file_.name(), "a picture buffer");
    const int pitch = size_.width * 4;
    if (converter_->target == AV_PIX_FMT_BGR0) {
        for (int y = first; y < end; ++y)
            std::memcpy(frame_->data[0] + static_cast<ptrdiff_t>(y) * frame_->linesize[0],
                        rgb_.data() + static_cast<size_t>(y) * static_cast<size_t>(size_.width),
                        static_cast<size_t>(pitch));
        return;
    }
    const bool subsampled = converter_->target == AV_PIX_FMT_YUV420P;
    for (int y = first / kStripeRows * kStripeRows; y < end; y += kStripeRows) {
        const int rows = std::min(kStripeRows, size_.height - y);
        SwsContext* sws = converter_->forHeight(rows, file_.name());
        const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(rgb_.data()) +
                                    static_cast<ptrdiff_t>(y) * pitch};
        const int sourcePitch[1] = {pitch};
        uint8_t* target[4] = {};
        for (int p = 0; p < 4 && frame_->data[p]; ++p) {
            const int planeRow = (p > 0 && subsampled) ? y / 2 : y;
            target[p] = frame_->data[p] + static_cast<ptrdiff_t>(planeRow) * frame_->linesize[p];
        }
        sws_scale(sws, source, sourcePitch, 0, rows, target, frame_->linesize);
    }
}

void VideoTrack::show(const pc::Frame& picture, uint64_t first, uint64_t count) {
    if (count == 0) return;
    draw(picture);
    for (uint64_t i = 0; i < count; ++i) {
        frame_->pts = static_cast<int64_t>(first + i);
        stream_.send(*frame_);
    }
    lastInstant_ = first + count - 1;
    any_ = true;
}

void VideoTrack::finish(uint64_t endInstant) {
    if (any_ && endInstant > lastInstant_) {
        // The last frame lasts to the end (APNG writes it as its delay).
        AVFormatContext& format = file_.context();
        if (std::strcmp(format.oformat->name, "apng") == 0) {
            AVRational delay{};
            av_reduce(&delay.num, &delay.den,
                      static_cast<int64_t>(endInstant - lastInstant_) * timeBase_.den,
                      timeBase_.num, 65535);
            av_opt_set_q(format.priv_data, "final_delay", delay, 0);
        }
    }
    stream_.flush();
}

}  // namespace host::record
