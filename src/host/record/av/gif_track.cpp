#include "host/record/av/gif_track.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

namespace host::record {

namespace {

constexpr size_t kHeaderBytes = 13;  // signature and screen descriptor, no global table
constexpr size_t kControlBytes = 8;  // the graphic control extension before the image

}  // namespace

GifTrack::GifTrack(MediaFile& file, Size size)
    : file_(file), size_(size), packet_(allocPacket(file.name())) {
    stream_ = avformat_new_stream(&file.context(), nullptr);
    if (!stream_) throw OutputError(file.name() + ": cannot be written (out of memory)");
    AVCodecParameters& p = *stream_->codecpar;
    p.codec_type = AVMEDIA_TYPE_VIDEO;
    p.codec_id = AV_CODEC_ID_GIF;
    p.width = size.width;
    p.height = size.height;
    p.format = AV_PIX_FMT_PAL8;
    stream_->time_base = {1, 100};
    shown_.assign(static_cast<size_t>(size.width) * static_cast<size_t>(size.height), 0xFF000000);
}

GifTrack::Box GifTrack::changedBox(const IndexedPicture& scaled) const {
    const auto width = static_cast<size_t>(size_.width);
    Box box{size_.width, size_.height, 0, 0};
    for (int y = 0; y < size_.height; ++y) {
        const uint8_t* line = scaled.pixels.data() + static_cast<size_t>(y) * width;
        const uint32_t* shown = shown_.data() + static_cast<size_t>(y) * width;
        int x = 0;
        while (x < size_.width && scaled.palette[line[x]] == shown[x]) ++x;
        if (x == size_.width) continue;
        int last = size_.width - 1;
        while (scaled.palette[line[last]] == shown[last]) --last;
        box.x0 = std::min(box.x0, x);
        box.x1 = std::max(box.x1, last + 1);
        box.y0 = std::min(box.y0, y);
        box.y1 = y + 1;
    }
    return box;
}

bool GifTrack::show(const IndexedPicture& picture, uint64_t instant) {
    const Size source{picture.width, picture.height};
    if (source != source_) {
        columns_ = nearestTaps(picture.width, size_.width);
        rows_ = nearestTaps(picture.height, size_.height);
        source_ = source;
    }
    scaleIndexed(picture, size_, columns_, rows_, scaled_);
    const Box box = changedBox(scaled_);
    if (box.x1 <= box.x0) return false;
    encodeBox(scaled_, box, instant);
    lastInstant_ = instant;
    any_ = true;
    return true;
}

void GifTrack::encodeBox(const IndexedPicture& scaled, const Box& box, uint64_t instant) {
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    const auto width = static_cast<size_t>(size_.width);
    // The box's own colours: a small table codes in fewer bits.
    std::array<int, 256> map;
    map.fill(-1);
    std::array<uint32_t, 256> palette{};
    int colours = 0;
    FramePtr frame = allocVideoFrame(AV_PIX_FMT_PAL8, w, h, file_.name());
    for (int y = 0; y < h; ++y) {
        const uint8_t* line =
            scaled.pixels.data() + static_cast<size_t>(box.y0 + y) * width + box.x0;
        uint8_t* out = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
        uint32_t* shown = shown_.data() + static_cast<size_t>(box.y0 + y) * width + box.x0;
        for (int x = 0; x < w; ++x) {
            int& m = map[line[x]];
            if (m < 0) {
                // Entries of the same colour share one.
                const uint32_t colour = scaled.palette[line[x]];
                m = static_cast<int>(std::find(palette.begin(), palette.begin() + colours, colour) -
                                     palette.begin());
                if (m == colours) palette[static_cast<size_t>(colours++)] = colour;
            }
            out[x] = static_cast<uint8_t>(m);
            shown[x] = scaled.palette[line[x]];
        }
    }
    auto* framePalette = reinterpret_cast<uint32_t*>(frame->data[1]);
    // Unused entries repeat a used colour, so the encoder's table (the
    // palette with its repeats merged) holds the box's colours alone.
    for (int i = 0; i < 256; ++i)
        framePalette[i] = 0xFF000000 | palette[static_cast<size_t>(i < colours ? i : 0)];

    CodecContextPtr encoder = openEncoder(
        "gif", file_.name(),
        [&](AVCodecContext& c) {
            c.width = w;
            c.height = h;
            c.pix_fmt = AV_PIX_FMT_PAL8;
            c.time_base = {1, 100};
        },
        "global_palette=0");
    check(avcodec_send_frame(encoder.get(), frame.get()), file_.name(), "encoding");
    check(avcodec_receive_packet(encoder.get(), packet_.get()), file_.name(), "encoding");

    // The encoder writes a whole file of one frame: its header, the graphic
    // control extension and the image at (0, 0). The first frame keeps the
    // header (the muxer takes the screen from it); every frame's image goes
    // where its box is.
    uint8_t* data = packet_->data;
    const size_t image = kHeaderBytes + kControlBytes;
    if (static_cast<size_t>(packet_->size) < image + 10 || data[kHeaderBytes] != 0x21 ||
        data[image] != 0x2C)
        throw OutputError(file_.name() + ": cannot be written (unexpected GIF encoder output)");
    data[image + 1] = static_cast<uint8_t>(box.x0);
    data[image + 2] = static_cast<uint8_t>(box.x0 >> 8);
    data[image + 3] = static_cast<uint8_t>(box.y0);
    data[image + 4] = static_cast<uint8_t>(box.y0 >> 8);
    if (!any_) {
        // The logical screen is the whole picture.
        data[6] = static_cast<uint8_t>(size_.width);
        data[7] = static_cast<uint8_t>(size_.width >> 8);
        data[8] = static_cast<uint8_t>(size_.height);
        data[9] = static_cast<uint8_t>(size_.height >> 8);
    } else {
        packet_->data += kHeaderBytes;
        packet_->size -= static_cast<int>(kHeaderBytes);
    }
    packet_->pts = packet_->dts = static_cast<int64_t>(instant);
    packet_->flags |= AV_PKT_FLAG_KEY;
    file_.write(*packet_, *stream_, {1, 100});
    av_packet_unref(packet_.get());
}

void GifTrack::finish(uint64_t endInstant) {
    if (!any_) throw OutputError(file_.name() + ": cannot be written (no picture was recorded)");
    const uint64_t delay = endInstant > lastInstant_ ? endInstant - lastInstant_ : 1;
    av_opt_set_int(file_.context().priv_data, "final_delay",
                   static_cast<int64_t>(std::min<uint64_t>(delay, 65535)), 0);
}

}  // namespace host::record
